#!/usr/bin/env bash
# Installs the Debian packages listed in deps.txt, and any named as arguments (tools that only
# some runs need), only those that are missing (quiet when all are present).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/deps.txt")
wanted+=("$@")
# apt-get, waiting while another package manager holds its locks (a fresh desktop runs its
# automatic upgrades at boot; two set-ups may run at once) instead of failing at the first try.
# apt waits for the dpkg lock itself when given a timeout; the lists lock of "update" it does not
# always wait for, so a lock failure is tried again until the same deadline.
lock_wait=${CROSSWIRE_APT_LOCK_WAIT:-900}
apt_run() {
  local deadline=$((SECONDS + lock_wait)) log status
  log="$(mktemp)"
  while true; do
    status=0
    $sudo_cmd apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>"$log" || status=$?
    cat "$log" >&2
    if [ "$status" -eq 0 ]; then rm -f "$log"; return 0; fi
    if ! grep -qE "Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock" "$log" ||
       [ "$SECONDS" -ge "$deadline" ]; then
      rm -f "$log"
      return "$status"
    fi
    echo "setup: the package manager is busy; waiting for its lock" >&2
    sleep 5
  done
}
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  apt_run update -qq
  apt_run install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
