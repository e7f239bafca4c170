# Sourced: sets up Wine for running the Windows build on Linux.
#   wine_env_start BUILD_DIR [xvfb]  -- prefix in BUILD_DIR, display, wineserver
#   wine_env_stop                    -- stops what wine_env_start started
QV_TOOLS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINELOADER=/usr/lib/wine/wine64
# Wine's heap messages for every run, a developer's and CI's alike (they
# fail the CTest entries).  The client and the test programs check block
# tails (their image options, set in wine_env_start), so a write past a
# block is found when the heap is validated.  Filling every freed block and
# checking the filling (Wine's warn+heap) finds a write into freed memory,
# but a free or a split beside a large free block fills all of it again:
# on two cores the screen suites took half as long again with it and the
# map's four times as long.  The test entries that stay cheap with it turn
# it on themselves (tests/CMakeLists.txt); QV_HEAP_CHECKS=full turns it on
# for every run.
if [ "${QV_HEAP_CHECKS:-}" = full ]; then
  export WINEDEBUG=-all,err+heap,warn+heap
else
  export WINEDEBUG=-all,err+heap
fi
export WINEDLLOVERRIDES="mscoree,mshtml="
export ALSA_CONFIG_PATH="$QV_TOOLS_DIR/alsa-null.conf"
QV_XVFB_PID=""

wine_env_start() {
  local build=$1 want_xvfb=${2:-auto}
  export WINEPREFIX="$build/wineprefix"
  if [ -z "${DISPLAY:-}" ] || [ "$want_xvfb" = xvfb ]; then
    local n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$build/xvfb.log" 2>&1 &
    QV_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    echo "Started Xvfb on display $DISPLAY"
  fi
  mkdir -p "$WINEPREFIX"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix (once) ..."
    "$WINELOADER" wineboot -i >"$build/wineboot.log" 2>&1 || true
  fi
  wineserver -p >"$build/wineserver.log" 2>&1 </dev/null || true
  # Without a window manager Wine waits for one each time a top-level window
  # is hidden; unmanaged windows don't wait.
  if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    "$WINELOADER" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$build/wineboot.log" 2>&1 </dev/null || true
  fi
  # Heap tail checking for the client and the test programs
  # (FLG_HEAP_ENABLE_TAIL_CHECK in their image options, read when one
  # starts); the benchmark programs measure without it.
  local image
  for image in Qv.exe QvTests.exe QvCrashChild.exe QvPatchImage.exe; do
    if ! grep -qiF "Image File Execution Options\\\\$image]" "$WINEPREFIX/system.reg" 2>/dev/null; then
      "$WINELOADER" reg add "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\$image" \
        /v GlobalFlag /t REG_DWORD /d 16 /f >>"$build/wineboot.log" 2>&1 </dev/null || true
    fi
  done
  # Direct3D's calls run on the calling thread: with Wine's command stream
  # thread (its default) the caller spins while it waits for that thread,
  # which on two cores takes the processor from the very work it waits for.
  if ! grep -q '"csmt"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null; then
    "$WINELOADER" reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f >>"$build/wineboot.log" 2>&1 </dev/null || true
  fi
  "$WINELOADER" wineboot >>"$build/wineboot.log" 2>&1 </dev/null || true
}

wine_env_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$QV_XVFB_PID" ]; then kill "$QV_XVFB_PID" 2>/dev/null || true; wait "$QV_XVFB_PID" 2>/dev/null || true; fi
}
