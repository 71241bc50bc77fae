#!/bin/sh
# Runs a command on the X display that xvfb-run gave it, under the Openbox window manager.
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
# The manager owns the screen once it has set its check window.
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
  sleep 0.05
done
"$@"
status=$?
kill "$manager"
exit $status
