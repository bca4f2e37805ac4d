#!/usr/bin/env bash
# Builds everything and runs every test: the debug build, the release build,
# a release build with clang (the golden recordings must match in all
# three, which shows the run is deterministic across optimisation levels
# and compilers), and a build with the address and undefined-behaviour
# sanitizers; then everything once more from a clean tree exactly as a
# plain `cmake -S . -B b && cmake --build b -j` builds it (CMake's default
# generator, Unix Makefiles, with no job limit). The house rules run
# too: the include rules and the layout of the formatted files first, the
# naming rule once the debug build (its compile database) is there. Ends
# with one summary line.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
scripts/ensure-packages.sh ci/apt-packages.txt ci/apt-packages-tests.txt ci/apt-packages-web.txt
ci/checkIncludes.sh
ci/checkFormat.sh
summary=()
for preset in debug release clang asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  if [ "$preset" = debug ]; then
    ci/checkNames.sh build/debug
  fi
  log="build/$preset/ctest.log"
  if ! ctest --preset "$preset" -j 2 2>&1 | tee "$log"; then
    echo "FAILED: tests of the $preset build (see $log)"
    exit 1
  fi
  summary+=("$preset: $(grep -E 'tests passed' "$log" | tail -1)")
done
plain=build/plain
rm -rf "$plain"
if ! { env -u CMAKE_GENERATOR cmake -S . -B "$plain" >"$plain.log" 2>&1 &&
       cmake --build "$plain" -j >>"$plain.log" 2>&1; }; then
  echo "FAILED: the plain cmake -S . -B b && cmake --build b -j build (see $plain.log)"
  exit 1
fi
summary+=("plain cmake build: built")
echo "All tests passed. ${summary[*]}"
