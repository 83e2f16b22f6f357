#!/usr/bin/env bash
# Times a clean build and the whole test suite on two pinned cores, the way a two-core developer
# machine or CI runs them: a fresh clone of the committed tree, no compiler cache, then the
# README's test command split into its build and its test half.
#
#   bash tools/measure_2core.sh [--cores 0,1] [--keep] [--no-web] [--build-only] [-DVAR=VALUE ...] [REV]
#
# REV (default HEAD) is the commit to clone; -D options go to the configure step (to measure a
# variant, e.g. -DCROSSWIRE_PCH=OFF). Prints
#   figure build_2core_s: X   wall seconds of configure and build (every build the suite needs)
#   figure suite_cpu_s: X     CPU seconds (user + system, children included) of the suite
#   figure suite_2core_s: X   wall seconds of the suite (the debug test preset)
#   figure web_cpu_s, web_2core_s: the same for the browser build and its tests (the web test
#                             preset; `--no-web` leaves them out)
#   figure ci_2core_s: X      the three wall times together: CI's time after its package installs
# and the slowest tests. The cores should be quiet: other work on them lengthens every figure.
set -euo pipefail
# All in one function, so bash has read the whole script before any of it runs (the script may
# be edited while a measurement takes its quarter of an hour).
main() {
cores=0,1
keep=0
web=1
build_only=0
rev=HEAD
configure_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    --no-web) web=0; shift ;;
    --build-only) build_only=1; shift ;;
    -D*) configure_args+=("$1"); shift ;;
    *) rev="$1"; shift ;;
  esac
done
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs=$(awk -F, '{print NF}' <<<"$cores")
work="$(mktemp -d "${TMPDIR:-/tmp}/crosswire-measure.XXXXXX")"
if [ "$keep" = 0 ]; then
  trap 'rm -rf "$work"' EXIT
fi
git clone -q --no-hardlinks "$here" "$work/src"
git -C "$work/src" checkout -q "$rev"
cd "$work/src"
echo "measuring $(git log -1 --format='%h %s') in $work/src on cores $cores (-j$jobs)"

# No warm cache may shorten the build, and the launcher others export must not reach it.
export CCACHE_DISABLE=1
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
pin=(taskset -c "$cores")

TIMEFORMAT='%R %U %S'
{ time "${pin[@]}" bash -c "cmake --preset debug ${configure_args[*]} >'$work/configure.log' && cmake --build --preset debug -j$jobs >'$work/build.log'" ; } 2>"$work/build.time" \
  || { tail -40 "$work/build.log"; echo "the build failed"; exit 1; }
read -r build_wall build_user build_sys <"$work/build.time"
if [ "$build_only" = 1 ]; then
  echo "build CPU: $(awk -v u="$build_user" -v s="$build_sys" 'BEGIN{printf "%.0f", u+s}') s"
  echo "figure build_2core_s: $(printf '%.0f' "$build_wall")"
  return 0
fi

status=0
{ time "${pin[@]}" ctest --preset debug -j"$jobs" >"$work/ctest.log" 2>&1 ; } 2>"$work/suite.time" || status=$?
read -r suite_wall suite_user suite_sys <"$work/suite.time"
tail -5 "$work/ctest.log"
web_status=0
if [ "$web" = 1 ]; then
  { time "${pin[@]}" ctest --preset web >"$work/ctest-web.log" 2>&1 ; } 2>"$work/web.time" || web_status=$?
  read -r web_wall web_user web_sys <"$work/web.time"
  tail -3 "$work/ctest-web.log"
fi
echo "slowest tests:"
cat "$work"/ctest*.log | grep -E '^ *[0-9]+/[0-9]+ Test +#' | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/' \
  | sort -rn | head -12 | awk '{printf "  %8.1f s  %s\n", $1, $2}'

echo "build CPU: $(awk -v u="$build_user" -v s="$build_sys" 'BEGIN{printf "%.0f", u+s}') s"
echo "figure build_2core_s: $(printf '%.0f' "$build_wall")"
echo "figure suite_cpu_s: $(awk -v u="$suite_user" -v s="$suite_sys" 'BEGIN{printf "%.0f", u+s}')"
echo "figure suite_2core_s: $(printf '%.0f' "$suite_wall")"
if [ "$web" = 1 ]; then
  echo "figure web_cpu_s: $(awk -v u="$web_user" -v s="$web_sys" 'BEGIN{printf "%.0f", u+s}')"
  echo "figure web_2core_s: $(printf '%.0f' "$web_wall")"
  echo "figure ci_2core_s: $(awk -v a="$build_wall" -v b="$suite_wall" -v c="$web_wall" 'BEGIN{printf "%.0f", a+b+c}') (the test command without its package installs)"
  [ "$web_status" -eq 0 ] || { echo "the browser tests failed; their log: $work/ctest-web.log"; status=$web_status; }
fi
if [ "$status" -ne 0 ]; then
  echo "the suite failed (ctest exit status $status); its log: $work/ctest.log"
  [ "$keep" = 1 ] || cp "$work/ctest.log" "${TMPDIR:-/tmp}/crosswire-measure-ctest.log"
  exit "$status"
fi
}
main "$@"
