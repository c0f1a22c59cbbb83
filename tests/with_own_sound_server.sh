#!/bin/sh
# Runs a test program with a sound server of its own, in a runtime folder of
# its own: the null sink "qa" and the test input over its monitor, as
# scripts/services.sh makes them, stopped again when the program ends. Tests
# that play into the null sink or listen to it so run side by side, none
# hearing another's sound.
# Usage: with_own_sound_server.sh PROGRAM [ARGUMENTS...]
services="$(dirname "$0")/../scripts/services.sh"
exec env -u XDG_RUNTIME_DIR bash -c '
  source "$0"
  trap stop_services EXIT
  trap "exit 130" INT TERM HUP
  start_pulseaudio
  "$@"
' "$services" "$@"
