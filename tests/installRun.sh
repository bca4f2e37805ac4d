#!/usr/bin/env bash
# `cmake --install` of a build puts the three programs in bin/ and the
# licence and README in the documentation folder, and nothing else: no test,
# benchmark or build tool. The installed programs run from there.
# Usage: installRun.sh BUILD_DIR
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
expected=$(printf '%s\n' bin/amdplay bin/intro bin/intro-record \
  share/doc/fanatico-intro/LICENSE share/doc/fanatico-intro/README.md)
if [ "$installed" != "$expected" ]; then
  echo "installed files differ from the expected:"
  diff <(echo "$expected") <(echo "$installed") || true
  exit 1
fi
for program in amdplay intro intro-record; do
  "$prefix/bin/$program" --help >/dev/null || { echo "installed $program --help failed"; exit 1; }
done
echo "installed: $(echo "$installed" | tr '\n' ' ')"
