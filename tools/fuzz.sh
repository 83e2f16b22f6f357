#!/usr/bin/env bash
# Fuzzes every content loader: builds the fuzz preset (clang 14 with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, in build/fuzz), then runs each target for SECONDS (default 60)
# from seeds taken from content/ now, the regression corpus in fuzz/regressions/ and the
# dictionary of registered names. Prints the executions per target; fails when any target
# crashed, hung, leaked or ran out of memory. A failing input is kept in
# build/fuzz/findings/<target>/; replay it with
#   build/debug/fuzz/crosswire-fuzz replay <target> <file>
# and, once the loader is mended, add it to fuzz/regressions/<target>/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: tools/fuzz.sh [SECONDS]   (seconds per target, a whole number above 0)" >&2
  exit 2
fi
cd "$here"

# The build's own packages, then the fuzzer's compiler and runtime (Debian packages).
bash tools/setup.sh clang-14 libclang-rt-14-dev ninja-build

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake --preset fuzz "${launcher[@]}" >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

build="$here/build/fuzz"
tool="$build/fuzz/crosswire-fuzz"
dict="$build/crosswire.dict"
"$tool" dictionary >"$dict"
# Preference saves sync to disk; on a memory file system that costs nothing.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

# Must match kMaxInputBytes in fuzz/fuzz_target.h.
max_len=16384
failed=()
report=()
for target in $("$tool" list); do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  "$tool" seeds "$target" "$corpus" >/dev/null
  regressions=()
  [ -d "fuzz/regressions/$target" ] && regressions=("fuzz/regressions/$target")
  echo "fuzzing $target for $seconds s"
  status=0
  "$build/fuzz/fuzz_$target" "$corpus" "${regressions[@]}" \
    -dict="$dict" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=3072 \
    -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1 || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  rss="$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)"
  line="$(printf '%-11s %10s executions %7s/s  peak %5s MB' "$target" "${runs:-?}" "${rate:-?}" "${rss:-?}")"
  if [ "$status" -ne 0 ]; then
    line="$line  FAILED (status $status, see $log)"
    failed+=("$target")
    grep -E "^(==[0-9]+==ERROR|SUMMARY|crosswire fuzz target|.*runtime error)" "$log" | head -5 >&2 || true
    ls "$findings" >&2 || true
  fi
  echo "$line"
  report+=("$line")
done

echo
echo "executions per target ($seconds s each, $(nproc) cores):"
printf '%s\n' "${report[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
