# Sourced: sets up Wine for running the Windows build on Linux.
#   wine_env_start DIR [xvfb [TEMPLATE]] -- prefix in DIR, display, wineserver
#   wine_env_stop                        -- stops what wine_env_start started
# A new prefix is booted (wineboot, about 12 s on a loaded machine), or with
# TEMPLATE made as a copy of that booted prefix (under a second).  A prefix
# that wine_env_start booted leaves such a template beside it
# ("wineprefix.template", as first booted), and QV_WINE_TEMPLATE names it:
# the test entries that need a display and a prefix of their own
# (tools/wine-exec.sh) start from it.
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
  local build=$1 want_xvfb=${2:-auto} template=${3:-}
  export WINEPREFIX="$build/wineprefix"
  mkdir -p "$build"
  if [ -z "${DISPLAY:-}" ] || [ "$want_xvfb" = xvfb ]; then
    # The X server takes a free display itself and writes its number when it
    # takes connections: several start side by side.
    local displayfile="$build/xvfb.display"
    rm -f "$displayfile"
    # QV_XVFB_SCREEN: the screen's size (an entry that plays at another).
    Xvfb -displayfd 3 -screen 0 "${QV_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$displayfile" >"$build/xvfb.log" 2>&1 &
    QV_XVFB_PID=$!
    for _ in $(seq 200); do [ -s "$displayfile" ] && break; sleep 0.05; done
    if [ ! -s "$displayfile" ]; then
      echo "wine_env_start: the virtual X server did not start (see $build/xvfb.log)"
      wine_env_stop
      return 1
    fi
    export DISPLAY=":$(head -n 1 "$displayfile")"
    echo "Started Xvfb on display $DISPLAY"
  fi
  local booted=0
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    rm -rf "$WINEPREFIX"
    if [ -n "$template" ]; then
      wine_env_copy_prefix "$template" "$WINEPREFIX"
    else
      echo "Creating the Wine prefix (once) ..."
      mkdir -p "$WINEPREFIX"
      "$WINELOADER" wineboot -i >"$build/wineboot.log" 2>&1 </dev/null || true
      booted=1
    fi
  fi
  # Wine links a new prefix's user folders (Documents, Desktop, Music, ...)
  # to the Unix home, so every prefix on the machine would share the
  # client's user data folder, its preferences and its screenshots: a test
  # prefix keeps folders of its own.  The run command's prefix keeps the
  # links (QV_WINE_HOME_FOLDERS=1), so a player finds the screenshots at
  # home.
  if [ "${QV_WINE_HOME_FOLDERS:-}" != 1 ]; then
    local link
    for link in "$WINEPREFIX"/drive_c/users/*/*; do
      if [ -L "$link" ]; then rm -f "$link" && mkdir -p "$link"; fi
    done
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
  # The template of the prefixes made from this one, as first booted: its
  # Wine server stops first, which writes the registry out.
  if [ -z "$template" ] && { [ "$booted" = 1 ] || [ ! -f "$WINEPREFIX.template/system.reg" ]; }; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX.template"
    wine_env_copy_prefix "$WINEPREFIX" "$WINEPREFIX.template"
    wineserver -p >>"$build/wineserver.log" 2>&1 </dev/null || true
  fi
  [ -z "$template" ] && export QV_WINE_TEMPLATE="$WINEPREFIX.template"
  # The Wine server and the service processes start here, with their output
  # in a file: started by a test program, they would hold CTest's pipes open.
  "$WINELOADER" wineboot >>"$build/wineboot.log" 2>&1 </dev/null || true
}

wine_env_stop() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if [ -n "$QV_XVFB_PID" ]; then kill "$QV_XVFB_PID" 2>/dev/null || true; wait "$QV_XVFB_PID" 2>/dev/null || true; fi
}

# A copy of a prefix whose system program files (most of its 700 MB) are
# links to the original's: no program writes them.  Every other file (the
# registry, the user folders, settings files) is a copy of its own.
wine_env_copy_prefix() {
  local from=$1 to=$2
  cp -al "$from" "$to"
  rm -f "$to/wineserver"
  find "$to" -type f ! \( -path "$to/drive_c/windows/*" -regextype posix-extended \
    -iregex '.*\.(dll|exe|nls|sys|drv|ocx|cpl|acm|tlb|ds|ax|com)' \) -print0 |
    while IFS= read -r -d '' file; do
      cp -p "$file" "$file.copy" && mv -f "$file.copy" "$file"
    done
}
