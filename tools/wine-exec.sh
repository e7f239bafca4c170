#!/usr/bin/env bash
# Runs one Windows program under wine64 (the CTest emulator). The caller has
# set WINEPREFIX, DISPLAY and the rest through tools/wine-env.sh.
# Under tools/test.sh (QV_ENTRY_TEMPLATE set) a CTest entry (QV_ENTRY names
# it) runs on a machine of its own: a copy of the booted prefix with its own
# Wine server and virtual X server, so that entries side by side share no
# pointer, focus, registry, user folder or temporary folder.
if [ -n "${QV_ENTRY:-}" ] && [ -n "${QV_ENTRY_TEMPLATE:-}" ]; then
  source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
  wine_env_entry "$QV_ENTRY" "$@"
  exit $?
fi
exec /usr/lib/wine/wine64 "$@"
