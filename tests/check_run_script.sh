#!/usr/bin/env bash
# Runs scripts/run as the README gives it, on the offscreen platform, and
# passes only when the program that its build made is running, in its working
# folder, a few seconds after the script has handed over to it (the script
# ends in exec, so its process becomes the program). Stops it afterwards.
# Usage: tests/check_run_script.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
log=$(mktemp)
export QT_QPA_PLATFORM=offscreen

"$root/scripts/run" >"$log" 2>&1 &
pid=$!

fail() {
  echo "scripts/run: $1" >&2
  echo "--- its output:" >&2
  tail -n 40 "$log" >&2
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  rm -f "$log"
  exit 1
}

# The build comes first; a clean Release build takes minutes.
paths="$root/build/release/quenlar-run.txt"
deadline=$((SECONDS + 1800))
while :; do
  kill -0 "$pid" 2>/dev/null || fail "ended before starting the program"
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null || true)
  [[ $exe == */quenlar ]] && break
  ((SECONDS < deadline)) || fail "did not start the program within 30 minutes"
  sleep 0.2
done

{ read -r program && read -r folder; } <"$paths" || fail "the build wrote no $paths"
[[ $exe == "$program" ]] || fail "started $exe, not the program the build made ($program)"

sleep 5
kill -0 "$pid" 2>/dev/null || fail "the program ended within 5 seconds of starting"
cwd=$(readlink "/proc/$pid/cwd")
[[ $cwd == "$folder" ]] || fail "the program runs in $cwd, not in $folder"
for f in GreenLedRound.bmp RedLedRound.bmp RS12_230302cw.Wav; do
  [[ -s $cwd/$f ]] || fail "its working folder lacks $f"
done

kill "$pid"
wait "$pid" 2>/dev/null
rm -f "$log"
echo "scripts/run started $program in $folder; it was running 5 s later."
