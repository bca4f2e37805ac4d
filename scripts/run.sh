#!/usr/bin/env bash
# Builds the show (installing missing packages first) and starts it: in a
# window with sound on a desktop, in the terminal without a display.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
scripts/ensure-packages.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/host/window/intro
