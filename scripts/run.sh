#!/usr/bin/env bash
# Builds the show (installing missing packages first) and runs it.
# For now the show runs in the headless recorder, which writes every frame
# as a PNG; the window presenter takes its place when it exists.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
scripts/ensure-packages.sh
cmake --preset release >/dev/null
cmake --build --preset release
frames="$here/build/frames"
rm -rf "$frames"
build/release/host/recorder/intro-record --png "$frames" "$@"
echo "The show's frames are in $frames (frame-000001.png and on)." >&2
