#!/usr/bin/env bash
# Runs one Windows program under wine64 (the CTest emulator). The caller has
# set WINEPREFIX, DISPLAY and the rest through tools/wine-env.sh.
#
# A CTest entry (QV_TEST_DESKTOP set, see tests/CMakeLists.txt) runs on a
# virtual X server of its own as well as on a Wine desktop of its own: the
# pointer that one entry's tests place, and the buttons they hold, never
# reach another entry's windows.
if [ -n "${QV_TEST_DESKTOP:-}" ] && command -v Xvfb >/dev/null 2>&1; then
  exec 9>/tmp/qv-test-display.lock
  flock 9
  n=120
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  flock -u 9
  exec 9>&-
  export DISPLAY=":$n"
  status=0
  /usr/lib/wine/wine64 "$@" || status=$?
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  exit "$status"
fi
exec /usr/lib/wine/wine64 "$@"
