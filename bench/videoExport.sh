#!/usr/bin/env bash
# Export speed and size of intro-record's video files: a minute of the show
# (4200 frames) written as the .mkv master and as the .mp4 at each quality,
# on every core and on two (taskset -c 0,1). Speed is show time over wall
# time, so 1.0x keeps pace with the show; size is per minute of show.
set -euo pipefail

usage() {
  cat <<'EOF_USAGE'
usage: videoExport.sh [--program FILE] [--frames N] [--qualities LIST]

  --program FILE    the recorder (default build/release/host/recorder/intro-record)
  --frames N        frames to write (default 4200: a minute at 70 a second)
  --qualities LIST  the .mp4 qualities to measure (default "draft good best")
  --help            this text

Prints one line for each file and core count: wall seconds, the multiple of
real time, and megabytes per minute of show. Needs taskset (util-linux).
Exit status: 0 done, 1 a run failed, 2 bad use.
EOF_USAGE
}

bad_use() { echo "videoExport.sh: $*" >&2; echo "try videoExport.sh --help" >&2; exit 2; }

here=$(cd "$(dirname "$0")/.." && pwd)
program=$here/build/release/host/recorder/intro-record frames=4200 qualities="draft good best"
while [ $# -gt 0 ]; do
  case $1 in
    --program) [ $# -ge 2 ] || bad_use "--program needs a file"; program=$2; shift 2 ;;
    --frames) [ $# -ge 2 ] || bad_use "--frames needs a number"; frames=$2; shift 2 ;;
    --qualities) [ $# -ge 2 ] || bad_use "--qualities needs a list"; qualities=$2; shift 2 ;;
    --help|-h) usage; exit 0 ;;
    *) bad_use "unknown option $1" ;;
  esac
done
[[ $frames =~ ^[1-9][0-9]*$ ]] || bad_use "--frames takes a whole number, not \"$frames\""
[ -x "$program" ] || { echo "videoExport.sh: no recorder at $program (build it first)" >&2; exit 1; }
command -v taskset >/dev/null || { echo "videoExport.sh: needs taskset" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
show_seconds=$(awk -v f="$frames" 'BEGIN { print f / 70 }')

# measure LABEL CORES FILE ARGS...: one run, one line.
measure() {
  local label=$1 cores=$2 file=$3
  shift 3
  local pin=()
  [ "$cores" = all ] || pin=(taskset -c "$cores")
  local start end
  start=$(date +%s.%N)
  if ! "${pin[@]}" "$program" --quiet --frames "$frames" --video "$work/$file" "$@" >/dev/null; then
    echo "videoExport.sh: the run for $label failed" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  awk -v label="$label" -v cores="$cores" -v start="$start" -v end="$end" -v show="$show_seconds" \
    -v bytes="$(stat -c %s "$work/$file")" 'BEGIN {
      printf "%-16s cores %-4s %7.1f s  %6.1fx real time  %7.1f MB a minute\n",
        label, cores, end - start, show / (end - start), bytes / 1e6 * 60 / show }'
  rm -f "$work/$file"
}

echo "$frames frames ($show_seconds s of show) on $(nproc) cores:"
for cores in all 0,1; do
  measure ".mkv master" "$cores" master.mkv
  # The same without resampling: what the 48 kHz sound costs.
  measure ".mkv at 49716 Hz" "$cores" master-native.mkv --rate native
  for quality in $qualities; do
    measure ".mp4 $quality" "$cores" "share-$quality.mp4" --video-quality "$quality"
  done
done
