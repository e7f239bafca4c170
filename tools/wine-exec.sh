#!/usr/bin/env bash
# Runs one Windows program under wine64 (the CTest emulator). The caller has
# set WINEPREFIX, DISPLAY and the rest through tools/wine-env.sh.
# A CTest entry that QV_ENTRY names (tests/CMakeLists.txt: the entries that
# point and click, need the active window or write the machine's install
# key) runs on a display and a prefix of its own: a copy of the template
# that wine_env_start left (QV_WINE_TEMPLATE), with its own Wine server and
# virtual X server, all stopped and removed when the program ends (a failed
# entry's logs stay, in entries/ beside the template).
if [ -n "${QV_ENTRY:-}" ] && [ -n "${QV_WINE_TEMPLATE:-}" ]; then
  # The entry's own heap checks and sound device (its CTest environment)
  # stay.
  entry_winedebug=${WINEDEBUG:-}
  entry_alsa=${ALSA_CONFIG_PATH:-}
  source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
  [ -n "$entry_winedebug" ] && export WINEDEBUG="$entry_winedebug"
  [ -n "$entry_alsa" ] && export ALSA_CONFIG_PATH="$entry_alsa"
  entry_dir="$(dirname "$QV_WINE_TEMPLATE")/entries/$QV_ENTRY"
  rm -rf "$entry_dir"
  trap 'wine_env_stop; exit 143' TERM INT
  wine_env_start "$entry_dir" xvfb "$QV_WINE_TEMPLATE" || exit 1
  status=0
  "$WINELOADER" "$@" || status=$?
  wine_env_stop
  rm -rf "$entry_dir/wineprefix"
  [ "$status" -eq 0 ] && rm -rf "$entry_dir"
  exit $status
fi
exec /usr/lib/wine/wine64 "$@"
