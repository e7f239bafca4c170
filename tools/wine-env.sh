# Sourced: sets up Wine for running the Windows build on Linux.
#   wine_env_start BUILD_DIR [xvfb]  -- prefix in BUILD_DIR, display, wineserver
#   wine_env_stop                    -- stops what wine_env_start started
#   wine_env_template                -- readies the booted prefix as the
#                                       template of wine_env_entry
#   wine_env_entry NAME PROGRAM ...  -- runs a program on a copy of the
#                                       template, with a Wine server and a
#                                       virtual X server of its own
QV_TOOLS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINELOADER=/usr/lib/wine/wine64
# Wine's heap checks for every run, a developer's and CI's alike: freed
# blocks are filled and block tails checked, so a use after free or a write
# past a block fails at once; heap messages fail the CTest entries.
export WINEDEBUG=-all,err+heap,warn+heap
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
  "$WINELOADER" wineboot >>"$build/wineboot.log" 2>&1 </dev/null || true
}

wine_env_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$QV_XVFB_PID" ]; then kill "$QV_XVFB_PID" 2>/dev/null || true; wait "$QV_XVFB_PID" 2>/dev/null || true; fi
}

# The prefix that wine_env_start booted becomes the template of the
# entries' prefixes: its Wine server is stopped, which writes the registry
# out, and QV_ENTRY_TEMPLATE names it.
wine_env_template() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  export QV_ENTRY_TEMPLATE="$WINEPREFIX"
}

# A copy of a prefix whose system program files (most of its size) are
# links to the original's: no program writes them.  Every other file (the
# registry, the user folders, settings files) is a copy of its own.
wine_env_copy_prefix() {
  local from=$1 to=$2
  cp -al "$from" "$to"
  find "$to" -type f ! \( -path "$to/drive_c/windows/*" -regextype posix-extended \
    -iregex '.*\.(dll|exe|nls|sys|drv|ocx|cpl|acm|tlb|ds|ax|com)' \) -print0 |
    while IFS= read -r -d '' file; do
      cp -p "$file" "$file.copy" && mv -f "$file.copy" "$file"
    done
}

wine_env_entry() {
  local name=$1
  shift
  local root
  root=$(dirname "$QV_ENTRY_TEMPLATE")/entries
  local prefix="$root/$name"
  mkdir -p "$root"
  rm -rf "$prefix" "$prefix.x"
  wine_env_copy_prefix "$QV_ENTRY_TEMPLATE" "$prefix"
  export WINEPREFIX="$prefix"
  # The X server picks a free display itself (entries start side by side)
  # and writes its number when it takes connections.
  local displayfile="$prefix.x"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >"$prefix.xvfb.log" 2>&1 &
  local xvfb=$!
  for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.05; done
  if [ ! -s "$displayfile" ]; then
    echo "wine_env_entry: the virtual X server did not start (see $prefix.xvfb.log)"
    kill "$xvfb" 2>/dev/null
    return 1
  fi
  export DISPLAY=":$(cat "$displayfile")"
  # The Wine server and the service processes start here, with their output
  # in a file: started by the program, they would hold CTest's pipes open.
  wineserver -p >"$prefix.wineserver.log" 2>&1 </dev/null || true
  "$WINELOADER" wineboot >"$prefix.wineboot.log" 2>&1 </dev/null || true
  local status=0
  "$WINELOADER" "$@" || status=$?
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$prefix" "$displayfile"
  # The logs of a failed entry stay beside the others' prefixes.
  [ "$status" -eq 0 ] && rm -f "$prefix.xvfb.log" "$prefix.wineserver.log" "$prefix.wineboot.log"
  return $status
}
