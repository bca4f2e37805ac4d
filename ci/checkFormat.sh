#!/usr/bin/env bash
# The layout rule: every file named in ci/format-files.txt reads exactly as
# clang-format (with the project's .clang-format) would write it. The list
# holds the files kept in that form so far; a file joins it once it has
# been formatted, in a commit of its own. Hand-aligned tables sit between
# `// clang-format off` and `// clang-format on`.
#   ci/checkFormat.sh          check the listed files
#   ci/checkFormat.sh --fix    rewrite the listed files in place
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
list=ci/format-files.txt
mapfile -t files < <(grep -v -E '^\s*(#|$)' "$list")
status=0
for file in "${files[@]}"; do
  if [ ! -f "$file" ]; then
    echo "$list names $file, which is not in the tree"
    status=1
  fi
done
[ $status -eq 0 ] || exit $status
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
unformatted=()
for file in "${files[@]}"; do
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    unformatted+=("$file")
  fi
done
if [ ${#unformatted[@]} -ne 0 ]; then
  echo "not in the project's layout (ci/checkFormat.sh --fix rewrites them):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "format: ${#files[@]} files in the project's layout"
