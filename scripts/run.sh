#!/usr/bin/env bash
# Builds the programs (installing missing packages first; no tests or
# benchmarks) and starts the show: in a window with sound on a desktop, in
# the terminal without a display.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
scripts/ensure-packages.sh ci/apt-packages.txt
cmake --preset programs >/dev/null
cmake --build --preset programs
exec build/programs/host/window/intro
