#!/usr/bin/env bash
# intro-make's time from a folder of texts to its release: show.dat,
# INTRO.EXE and the web folder, then the same with the release kit (whose
# screenshot runs the recorder to frame 400); each run with an empty PATH
# and no other environment, so that no compiler could be found, and a
# fresh output folder. Then the kit's entries deflated by our deflate and
# by zlib -9 (deflateSizes), for the size table in bench/README.md.
set -euo pipefail

usage() {
  cat <<'EOF_USAGE'
usage: introMakeCost.sh [--build DIR] [--runs N]

  --build DIR  the build folder holding the programs (default build/release)
  --runs N     runs of each kind, the median and the slowest shown (default 10)
  --help       this text

Makes a release of tests/tools/intro-make/ownShow with the build's INTRO.EXE
and web page (the web page built as tests/web/webPageRun.sh builds it).
Exit status: 0 done, 1 a run failed, 2 bad use.
EOF_USAGE
}

bad_use() { echo "introMakeCost.sh: $*" >&2; echo "try introMakeCost.sh --help" >&2; exit 2; }

here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/release
runs=10
while [ $# -gt 0 ]; do
  case $1 in
    --build) [ $# -ge 2 ] || bad_use "--build needs a folder"; build=$2; shift 2 ;;
    --runs) [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || bad_use "--runs needs a whole number"; runs=$2; shift 2 ;;
    --help) usage; exit 0 ;;
    *) bad_use "unknown argument $1" ;;
  esac
done
make=$build/tools/intro-make/intro-make
sizes=$build/bench/deflateSizes
for program in "$make" "$sizes"; do
  [ -x "$program" ] || { echo "introMakeCost.sh: $program is not built" >&2; exit 1; }
done
sources=$here/tests/tools/intro-make/ownShow
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
no_compiler=(env -i PATH=/nonexistent)
# The shell by its full name, as the PATH finds nothing: it must run, and
# find no compiler either.
if ! "${no_compiler[@]}" /bin/sh -c 'true'; then
  echo "introMakeCost.sh: /bin/sh does not run under an empty environment" >&2
  exit 1
fi
if "${no_compiler[@]}" /bin/sh -c 'command -v cc || command -v c++ || command -v gcc || command -v clang' \
    >/dev/null 2>&1; then
  echo "introMakeCost.sh: a compiler is reachable without PATH" >&2
  exit 1
fi

# Milliseconds of each run, one a line, of intro-make with these options.
time_runs() {
  for run in $(seq "$runs"); do
    rm -rf "$work/out"
    start=$(date +%s%N)
    "${no_compiler[@]}" "$make" "$sources" -o "$work/out" "$@" >/dev/null || return 1
    echo $(( ($(date +%s%N) - start) / 1000000 ))
  done
}

summary() {
  sort -n | awk '{ t[NR] = $1 } END { printf "median %d ms, slowest %d ms (%d runs)\n", t[int((NR + 1) / 2)], t[NR], NR }'
}

# A failed run fails the script (set -e checks an assignment's substitution).
release=$(time_runs | summary)
kit=$(time_runs --kit own.zip | summary)
echo "text folder to show.dat, INTRO.EXE and web/: $release"
echo "the same and the kit:                        $kit"
[ -f "$work/out/INTRO.EXE" ] || echo "(no INTRO.EXE in this build: the runs made none)"
mkdir "$work/kit"
/usr/bin/python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
  "$work/out/own.zip" "$work/kit"
echo
echo "the kit's entries, $(stat -c %s "$work/out/own.zip") bytes of zip:"
(cd "$work/kit" && find . -type f | sed 's|^\./||' | sort | xargs "$sizes")
