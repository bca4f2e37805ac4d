#!/usr/bin/env bash
# Builds the web page with Emscripten in a build tree of its own, then runs
# webPageTest.py (or, with "editor", webEditorTest.py; with "phone",
# webPhoneTest.py) against it in a headless Chromium. Exits 77 (skipped),
# saying why, when Emscripten is missing.
# Usage: webPageRun.sh SOURCE_DIR PAGE_BUILD_DIR INTRO_RECORD [editor INTRO_MAKE|phone]
set -euo pipefail
source_dir=$1 build_dir=$2 record=$3 page_test=${4:-} make=${5:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for program in emcc emcmake; do
  if ! command -v "$program" >/dev/null; then
    echo "SKIPPED: $program is not installed (scripts/test.sh installs Emscripten)"
    exit 77
  fi
done
# Debian's emcc finds its JavaScript modules there when the node on PATH
# is not Debian's own.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  (cd "$source_dir" && emcmake cmake --preset web -B "$build_dir" >/dev/null)
fi
# The editor's kit carries the host build's INTRO.EXE when there is one;
# the page's link preview is the host build's recorder's frame.
dos_program=$(dirname "$build_dir")/platform/dos/INTRO.EXE
if [ -f "$dos_program" ]; then
  cmake -DINTRO_WEB_DOS_PROGRAM="$dos_program" "$build_dir" >/dev/null
fi
cmake -DINTRO_WEB_RECORDER="$record" "$build_dir" >/dev/null
cmake --build "$build_dir" --parallel 4
if [ "$page_test" = phone ]; then
  exec /usr/bin/python3 "$here/webPhoneTest.py" "$build_dir/host/web/page" "$record"
fi
if [ "$page_test" = editor ]; then
  exec /usr/bin/python3 "$here/webEditorTest.py" "$build_dir/host/web/page" "$record" \
    "$here/../golden/frame-hashes.txt" "$make"
fi
exec /usr/bin/python3 "$here/webPageTest.py" "$build_dir/host/web/page" "$record" \
  "$here/../golden/frame-hashes.txt" "$here/../pictureColours.sh"
