#!/usr/bin/env bash
# intro in a real X window (Xvfb, with openbox as the window manager) and
# SDL's dummy audio: after a second the window must show the board's two
# colours and the logo's (and, in the esc run, F11 and Alt+Enter must toggle fullscreen),
# then the show is ended one way (esc, close, sigterm, sigint or sighup) and
# must print exactly the recorder's exit message and exit with status 0.
# Usage: windowRun.sh INTRO INTRO_RECORD esc|close|sigterm|sigint|sighup
set -euo pipefail
intro=$1 record=$2 ending=$3
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($ending): $*" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/../../pictureColours.sh"

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
HOME="$work" openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

"$record" --frames 1 --quiet >"$work/expected"
(cd "$work" && SDL_AUDIODRIVER=dummy exec "$intro" >"$work/out" 2>"$work/err") &
show=$!
pids+=($show)
window=$(timeout 10 xdotool search --sync --name 'Glimmerkeep 2' | head -1) || fail "no window"
sleep 1
import -window "$window" "$work/shot.png"
# Our presenter shows the DAC colours exactly.
picture=$(showsBoardAndLogo "$work/shot.png" 0) || fail "$picture"

geometry() { xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }'; }
if [ "$ending" = esc ]; then
  # F11 and Alt+Enter each toggle fullscreen on the whole screen and back.
  windowed=$(geometry)
  xdotool windowactivate --sync "$window" key F11
  sleep 0.7
  [ "$(geometry)" = 1920x1080 ] || fail "F11 gave $(geometry)"
  xdotool key alt+Return
  sleep 0.7
  [ "$(geometry)" = "$windowed" ] || fail "Alt+Enter gave $(geometry), not $windowed"
fi

end_show() {
  case $ending in
    esc) xdotool windowactivate --sync "$window" key Escape ;;
    close) xdotool windowactivate --sync "$window" key alt+F4 ;;
    sigterm) kill -TERM "$show" ;;
    sigint) kill -INT "$show" ;;
    sighup) kill -HUP "$show" ;;
  esac
}
# On a loaded machine the window manager can miss a key sent the moment
# the window is activated; the ending is asked for again, up to three
# times, before the show counts as not ending.
status=0
ended=false
for _ in 1 2 3; do
  end_show 2>/dev/null || true
  if timeout 4 tail --pid="$show" -f /dev/null; then
    ended=true
    break
  fi
done
$ended || fail "still running"
wait "$show" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status; stderr: $(cat "$work/err")"
cmp "$work/expected" "$work/out" || fail "the exit message differs: $(od -c "$work/out" | head -5)"
