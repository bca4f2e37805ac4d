#!/usr/bin/env bash
# The show's code must build for a DOS program later: as freestanding
# C++17 without exceptions or RTTI, needing nothing at link time but the
# machine operations of platform/pc.h and the three memory routines a
# compiler may call on its own.
# Usage: showIsFreestanding.sh SOURCE_DIR GENERATED_ASSET_DATA
set -euo pipefail
source_dir=$1 asset_data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$source_dir"
sources=$(git ls-files 'frame/*.cpp' 'effects/*.cpp' 'music/*.cpp' 2>/dev/null ||
          ls frame/*.cpp effects/*.cpp music/*.cpp)
n=0
for source in $sources "$asset_data"; do
  clang++ -std=c++17 -ffreestanding -fno-exceptions -fno-rtti -O2 -Werror -Wall -Wextra \
    -I"$source_dir" -c "$source" -o "$work/$n.o"
  n=$((n + 1))
done
ld -r -o "$work/show.o" "$work"/[0-9]*.o
unexpected=$(nm -u "$work/show.o" | awk '{ print $2 }' |
  grep -v -E '^(_ZN2pc[0-9]+[A-Za-z]+E.*|memcpy|memmove|memset)$' || true)
if [ -n "$unexpected" ]; then
  echo "the show needs more than the machine operations and the memory routines:"
  echo "$unexpected" | c++filt
  exit 1
fi
echo "the show builds freestanding: $n units, needing only platform/pc.h and memcpy/memmove/memset"
