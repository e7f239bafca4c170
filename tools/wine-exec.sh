#!/usr/bin/env bash
# Runs one Windows program under wine64 (the CTest emulator). The caller has
# set WINEPREFIX, DISPLAY and the rest through tools/wine-env.sh.
exec /usr/lib/wine/wine64 "$@"
