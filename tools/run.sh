#!/usr/bin/env bash
# Builds the client and starts it under Wine (uses $DISPLAY, or Xvfb when
# none) against a local file server.  Arguments are passed to Qv.exe.
#
# Every start of the client downloads from a file server, so this script
# first writes the development data set (bench/DevData.exe) and serves it,
# with the built Qv.exe as the program file, from 127.0.0.1
# (bench/DevFileSrv.exe).  The client finds that server through its
# QV_FILE_SERVER setting and trusts the unsigned build it installs from it
# through QV_IMAGE_SHA256; both are set here.
#
# The login goes to the development login server (bench/DevLoginSrv.exe) on
# 127.0.0.1: the script passes its address (-authsrv) and its portal
# server's (-portal) to the client, and puts the portal stand-in beside the
# program, trusted through QV_PORTAL_SHA256 (its SHA-256).  Log in as
# developer@example.com with the password of the setting QV_DEV_PASSWORD
# (default "halcyra-dev"; the server keeps only a salted digest of it).
# Playing a character goes to the development game server
# (bench/DevGameSrv.exe) on 127.0.0.2 at the file server's port (the client
# reaches game servers on its file server's port), whose address the script hands to the
# login server: it serves the development map with the character on it.
#
# A first start shows the install window: OK installs the client where the
# program is (build/win64) and runs the installed copy, which this script
# waits for (it ends with an error when that copy never started); later
# runs start that copy and show the update window.  With no
# display nobody can press OK, so the script prepares an installed copy
# itself, as the installer leaves it (build/win64/Halcyra/Qv.exe and the
# registered "Path"), says so, and refreshes it with the new build on every
# run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/deps.sh
export CCACHE_BASEDIR="$root"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)" --target Qv DevData DevFileSrv DevLoginSrv DevGameSrv standin_portal
build="$root/build/win64"
run="$build/devdata"
headless=0
[ -n "${DISPLAY:-}" ] || headless=1

# The tests' Wine setup points ALSA at a null device; a run on a display
# keeps the machine's own audio, so the player hears the client.
had_alsa_config=${ALSA_CONFIG_PATH+set}
own_alsa_config=${ALSA_CONFIG_PATH:-}
source tools/wine-env.sh
if [ "$headless" = 0 ]; then
  if [ -n "$had_alsa_config" ]; then export ALSA_CONFIG_PATH="$own_alsa_config"; else unset ALSA_CONFIG_PATH; fi
fi
server_pid=""
login_pid=""
game_pid=""
stop_all() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  if [ -n "$login_pid" ]; then kill "$login_pid" 2>/dev/null || true; wait "$login_pid" 2>/dev/null || true; fi
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; fi
  wine_env_stop
}
trap stop_all EXIT
trap 'exit 130' INT TERM
[ "$headless" = 0 ] || echo "No DISPLAY: running on a virtual X server (Xvfb)."
# A Wine prefix of its own (build/win64/run/wineprefix): what an install
# registers there never reaches the tests' prefix.
mkdir -p "$build/run"
QV_WINE_HOME_FOLDERS=1 wine_env_start "$build/run"

rm -rf "$run" "$build/devserver.txt"
mkdir -p "$run"
"$WINELOADER" "$build/bench/DevData.exe" "$(winepath -w "$run")"
"$WINELOADER" "$build/bench/DevFileSrv.exe" "$(winepath -w "$run")" "$(winepath -w "$build/Qv.exe")" \
  "$(winepath -w "$build/devserver.txt")" >"$build/devserver.log" 2>&1 &
server_pid=$!
for _ in $(seq 600); do
  [ -s "$build/devserver.txt" ] && [ "$(wc -l <"$build/devserver.txt")" -ge 2 ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$build/devserver.log"; echo "The local file server did not start." >&2; exit 1; }
  sleep 0.1
done
QV_FILE_SERVER=$(sed -n 1p "$build/devserver.txt" | tr -d '\r')
QV_IMAGE_SHA256=$(sed -n 2p "$build/devserver.txt" | tr -d '\r')
export QV_FILE_SERVER QV_IMAGE_SHA256
echo "Local file server on $QV_FILE_SERVER"

# The development game server, then the login and portal servers, which
# send a character that plays to it.
# The two share the account's characters through a file of the run's
# state (the login server writes it, the game server reads the character
# that arrives from it), so a rename at character select reaches the game.
state="$build/devstate"
mkdir -p "$state"
rm -f "$state/characters.txt"
rm -f "$build/devgame.txt"
"$WINELOADER" "$build/bench/DevGameSrv.exe" "$(winepath -w "$build/devgame.txt")" "$QV_FILE_SERVER" \
  "$(winepath -w "$state/characters.txt")" >"$build/devgame.log" 2>&1 &
game_pid=$!
for _ in $(seq 600); do
  [ -s "$build/devgame.txt" ] && break
  kill -0 "$game_pid" 2>/dev/null || { cat "$build/devgame.log"; echo "The development game server did not start." >&2; exit 1; }
  sleep 0.1
done
gamesrv=$(sed -n 1p "$build/devgame.txt" | tr -d '\r')
echo "Development game server on $gamesrv"

rm -f "$build/devlogin.txt"
"$WINELOADER" "$build/bench/DevLoginSrv.exe" "$(winepath -w "$build/devlogin.txt")" "$gamesrv" \
  "$(winepath -w "$state/characters.txt")" >"$build/devlogin.log" 2>&1 &
login_pid=$!
for _ in $(seq 600); do
  [ -s "$build/devlogin.txt" ] && [ "$(wc -l <"$build/devlogin.txt")" -ge 2 ] && break
  kill -0 "$login_pid" 2>/dev/null || { cat "$build/devlogin.log"; echo "The development login server did not start." >&2; exit 1; }
  sleep 0.1
done
authsrv=$(sed -n 1p "$build/devlogin.txt" | tr -d '\r')
portal=$(sed -n 2p "$build/devlogin.txt" | tr -d '\r')
echo "Development login server on $authsrv (portal $portal): log in as developer@example.com"

# The installed copy, when there is one: the registered "Path", the current
# user's or else the one for all users.
key='Software\Orvellis\Halcyra'
registered() {
  "$WINELOADER" reg query "$1\\$key" /v Path 2>/dev/null </dev/null | tr -d '\r' |
    sed -n 's/^ *Path *REG_SZ *//p' || true
}
installed=$(registered HKCU)
[ -n "$installed" ] || installed=$(registered HKLM)
program="$build/Qv.exe"
if [ -z "$installed" ] && [ "$headless" = 1 ]; then
  program="$build/Halcyra/Qv.exe"
  installed=$(winepath -w "$program")
  echo "No display to press OK in the install window: preparing the installed copy $installed"
  "$WINELOADER" reg add "HKCU\\$key" /v Path /d "$installed" /f >/dev/null </dev/null
fi
if [ -n "$installed" ]; then
  program=$(winepath -u "$installed")
  mkdir -p "$(dirname "$program")"
  [ "$program" -ef "$build/Qv.exe" ] || cp "$build/Qv.exe" "$program"
  echo "Starting the installed copy $installed"
fi

# The client keeps what it downloaded in the data archive beside the
# program and never asks for those files again: when the data set differs
# from the one of the last run, that archive goes, and the start downloads
# the new set.
data_sum=$(cat "$run"/* | sha256sum | cut -d' ' -f1)
if [ -f "$build/devdata.sum" ] && [ "$(cat "$build/devdata.sum")" != "$data_sum" ] &&
   [ -f "$(dirname "$program")/Qv.dat" ]; then
  echo "The development data set changed: removing $(dirname "$program")/Qv.dat"
  rm -f "$(dirname "$program")/Qv.dat"
fi
echo "$data_sum" >"$build/devdata.sum"

# The portal stand-in beside the program, trusted by its SHA-256 (the
# client checks it before loading it).
cp "$build/tests/RoRevodOrivoz.dll" "$(dirname "$program")/RoRevodOrivoz.dll"
QV_PORTAL_SHA256=$(sha256sum "$(dirname "$program")/RoRevodOrivoz.dll" | cut -d' ' -f1)
export QV_PORTAL_SHA256

# Without the mixer kit beside the program the client's default device
# cannot start: the run takes DirectSound, unless the arguments choose the
# sound themselves.
sound=()
if [ ! -f "$(dirname "$program")/fmodex64.dll" ]; then
  sound=(-dsound)
  for a in "$@"; do
    case "${a#[-/]}" in
      dsound|nosound|mute|sndasio|sndwinmm|sndfastbuf) sound=() ;;
    esac
  done
fi

# Without a registered install this start goes through the install window
# and, after OK, hands over to the installed copy.
first=0
[ -n "$installed" ] || first=1
"$WINELOADER" "$program" -authsrv "$authsrv" -portal "$portal" "${sound[@]}" "$@" &
client_pid=$!
wait "$client_pid" || status=$?
# The copies the program started run on: after an install (or an update)
# the patch image, the program's name with ".tmp" or ".000" to ".999",
# which writes itself over the program and starts it.  They are ours when
# they were pointed at our server.  The program ends before its patch
# image starts the new copy, and a hand-off can fall between two looks, so
# the wait ends only when two looks a second apart find none.
handed=0
ours() {
  local p cmd
  for p in /proc/[0-9]*; do
    cmd=$( { tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null) || continue
    case "$cmd" in
      *[Qq]v.exe*|*[Qq]v.tmp*|*[Qq]v.[0-9][0-9][0-9]\ *|*[Qq]v.[0-9][0-9][0-9])
        { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "QV_FILE_SERVER=$QV_FILE_SERVER" || continue
        case "$cmd" in *[Qq]v.exe*) [ "${p#/proc/}" = "$client_pid" ] || handed=1 ;; esac
        return 0 ;;
    esac
  done
  return 1
}
while ours || { sleep 1; ours; }; do sleep 1; done
# An install that was registered but never reached its installed copy
# failed the player: the client's window said why.
if [ "$first" = 1 ] && [ "$handed" = 0 ]; then
  installed=$(registered HKCU)
  [ -n "$installed" ] || installed=$(registered HKLM)
  if [ -n "$installed" ]; then
    echo "The client was installed as $installed, but the installed copy did not start." >&2
    exit "${status:-1}"
  fi
fi
exit "${status:-0}"
