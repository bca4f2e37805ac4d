#!/usr/bin/env bash
# The VGM writer's memory over the length of a run: the recorder's --vgm and
# amdplay's, each at two lengths ten times apart, with the peak resident
# memory (VmHWM) and the file's size. Written as the run goes, the file
# grows with the run; the memory should not.
set -euo pipefail

usage() {
  cat <<'EOF_USAGE'
usage: vgmMemory.sh [--build DIR]

  --build DIR  the build folder holding the programs (default build/release)
  --help       this text

Runs intro-record --vgm for 100,000 and 1,000,000 frames and amdplay --vgm
of the show's song for 8,640 and 86,400 seconds, and prints each run's peak
resident memory and VGM size. Takes about a minute. Exit status: 0 done,
1 a run failed, 2 bad use.
EOF_USAGE
}

bad_use() { echo "vgmMemory.sh: $*" >&2; echo "try vgmMemory.sh --help" >&2; exit 2; }

here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/release
while [ $# -gt 0 ]; do
  case $1 in
    --build) [ $# -ge 2 ] || bad_use "--build needs a folder"; build=$2; shift 2 ;;
    --help) usage; exit 0 ;;
    *) bad_use "unknown argument $1" ;;
  esac
done
record=$build/host/recorder/intro-record
amdplay=$build/host/modplayer/amdplay
[ -x "$record" ] && [ -x "$amdplay" ] || { echo "vgmMemory.sh: no programs in $build" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the command in the background and reads its peak resident memory
# from /proc until it ends: the last reading is the run's peak.
peakKb() {
  "$@" >/dev/null 2>"$work/err" &
  local pid=$! peak=0 now
  while kill -0 "$pid" 2>/dev/null; do
    now=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    peak=${now:-$peak}
    sleep 0.1
  done
  wait "$pid" || { echo "vgmMemory.sh: $1 failed: $(cat "$work/err")" >&2; exit 1; }
  echo "$peak"
}

report() { # what, VGM file, command...
  local what=$1 file=$2
  shift 2
  local kb
  kb=$(peakKb "$@")
  printf '%-34s %8s KB peak resident, VGM %s bytes\n' "$what" "$kb" "$(stat -c %s "$file")"
}

"$record" --frames 1 --quiet --dump-assets "$work/assets" >/dev/null
for frames in 100000 1000000; do
  report "intro-record --frames $frames" "$work/run.vgm" \
    "$record" --frames "$frames" --quiet --vgm "$work/run.vgm"
done
for seconds in 8640 86400; do
  report "amdplay --seconds $seconds" "$work/song.vgm" \
    "$amdplay" "$work/assets/song.amd" --vgm "$work/song.vgm" --seconds "$seconds"
done
