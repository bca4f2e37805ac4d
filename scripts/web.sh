#!/usr/bin/env bash
# Builds the web page (installing missing packages first, as the other
# scripts do) and serves its folder on 127.0.0.1, printing the URL to open.
# Usage: scripts/web.sh [PORT]   (8070 unless given; Ctrl+C stops serving)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
case ${1:-} in
  -h|--help)
    sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'
    exit 0 ;;
esac
port=${1:-8070}
if ! [[ $port =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "web.sh: the port must be a number from 1 to 65535, not '$port'" >&2
  exit 2
fi
cd "$here"
scripts/ensure-packages.sh ci/apt-packages.txt ci/apt-packages-web.txt
# Debian's emcc finds its JavaScript modules there when the node on PATH
# is not Debian's own.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# The host's recorder makes the page's link preview (its frame 400), and
# the DOS build's INTRO.EXE, where one was built, goes into the editor's kit.
cmake --preset release >/dev/null
cmake --build --preset release --target intro-record
emcmake cmake --preset web >/dev/null
web_inputs=(-DINTRO_WEB_RECORDER="$here/build/release/host/recorder/intro-record")
dos_program=build/release/platform/dos/INTRO.EXE
[ -f "$dos_program" ] && web_inputs+=(-DINTRO_WEB_DOS_PROGRAM="$here/$dos_program")
cmake "${web_inputs[@]}" build/web >/dev/null
cmake --build --preset web
page=build/web/host/web/page
echo "The show: http://127.0.0.1:$port/ (serving $page; Ctrl+C stops)"
exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory "$page" "$port"
