#!/usr/bin/env bash
# Instructions per frame of each stage of the intro's frame as the DOS build
# compiles it: frame-cost-i386 under callgrind. A stage's count reads as
# DOSBox cycles, so the milliseconds given are those of a machine running
# DOSBox's fixed N instructions a millisecond (see bench/dos/frameCostI386.cpp
# and bench/dos/standInMachine.cpp for what is and is not counted).
set -euo pipefail

usage() {
  cat <<'EOF_USAGE'
usage: frameCostI386.sh [--program FILE] [--cycles N]

  --program FILE  the frame-cost-i386 program
                  (default build/release/platform/dos/frame-cost-i386)
  --cycles N      the instructions a millisecond to convert to time
                  (default 11400)
  --help          this text

Prints each stage's instructions per frame, on average over the program's
frames, and their time at N instructions a millisecond. Needs valgrind. Exit status: 0 done,
1 the run failed, 2 bad use.
EOF_USAGE
}

bad_use() { echo "frameCostI386.sh: $*" >&2; echo "try frameCostI386.sh --help" >&2; exit 2; }

here=$(cd "$(dirname "$0")/.." && pwd)
program=$here/build/release/platform/dos/frame-cost-i386 cycles=11400
while [ $# -gt 0 ]; do
  case $1 in
    --program) [ $# -ge 2 ] || bad_use "--program needs a file"; program=$2; shift 2 ;;
    --cycles)
      [ $# -ge 2 ] && [[ $2 =~ ^[1-9][0-9]*$ ]] || bad_use "--cycles needs a positive count"
      cycles=$2; shift 2 ;;
    --help) usage; exit 0 ;;
    *) bad_use "unknown argument: $1" ;;
  esac
done
[ -x "$program" ] || { echo "frameCostI386.sh: no program at $program (build the release preset)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "frameCostI386.sh: valgrind is missing" >&2; exit 1; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" "$program" 2>/dev/null \
  || { echo "frameCostI386.sh: the program failed under callgrind" >&2; exit 1; }
# In the caller tree each stage's line follows its caller's, which gives the
# number of calls: one a frame.
callgrind_annotate --tree=caller --inclusive=yes --threshold=100 "$out" 2>/dev/null |
  awk -v cycles="$cycles" '
    /^ *[0-9,]+ .*\*  .*[a-z]+Stage\(unsigned char\*\) \[/ {
      ir = $1; gsub(",", "", ir)
      name = $0; sub(/Stage\(unsigned char.*$/, "", name); sub(/^.*::/, "", name)
      if (match(previous, /\([0-9,]+x\)/)) {
        calls = substr(previous, RSTART + 1, RLENGTH - 3); gsub(",", "", calls)
        perFrame[name] = ir / calls; frames = calls
      }
    }
    { previous = $0 }
    END {
      split("board logo strip zoom music present", order, " ")
      printf "%-14s %12s %10s   (%d frames)\n", "stage", "instr/frame", "ms at " cycles, frames
      for (i = 1; i in order; ++i) {
        if (!(order[i] in perFrame)) { print "frameCostI386.sh: no " order[i] " stage in the profile" > "/dev/stderr"; exit 1 }
        total += perFrame[order[i]]
        printf "%-14s %12.0f %10.2f\n", order[i], perFrame[order[i]], perFrame[order[i]] / cycles
      }
      printf "%-14s %12.0f %10.2f\n", "whole frame", total, total / cycles
    }'
