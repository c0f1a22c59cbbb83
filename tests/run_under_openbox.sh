#!/bin/sh
# Runs a test program on a virtual X screen of 800 x 600 whose windows the
# openbox window manager frames, so that a window's frame is real.
# Usage: run_under_openbox.sh PROGRAM [ARGUMENTS...]
# -noreset: otherwise the server resets when its last client leaves (the
# probe below that waits for it), and openbox, connecting during the reset,
# is refused.
exec xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp -noreset" sh -c '
  log=$(mktemp)
  # The X server may still be starting on a busy machine: wait until it
  # answers, or openbox gives up on the display at once.
  tries=0
  until xprop -root >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -gt 1200 ]; then
      echo "the X server did not answer on $DISPLAY" >&2
      exit 1
    fi
    sleep 0.05
  done
  openbox --sm-disable >"$log" 2>&1 &
  wm=$!
  # Openbox manages the screen once it has announced itself on the root
  # window; on a busy machine that can take a while.
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 1200 ] || ! kill -0 "$wm" 2>/dev/null; then
      echo "openbox did not start:" >&2
      cat "$log" >&2
      kill "$wm" 2>/dev/null
      exit 1
    fi
    sleep 0.05
  done
  rm -f "$log"
  QT_QPA_PLATFORM=xcb "$@"
  status=$?
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  exit "$status"
' run_under_openbox "$@"
