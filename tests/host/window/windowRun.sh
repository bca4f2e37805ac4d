#!/usr/bin/env bash
# intro in a real X window (Xvfb, with openbox as the window manager) and
# SDL's dummy audio: after a second the window must show the board's two
# colours and the logo's (and, in the esc run, F11 and Alt+Enter must toggle fullscreen),
# then the show is ended one way (esc, close, sigterm, sigint or sighup) and
# must print exactly the recorder's exit message and exit with status 0.
# The viewer's own runs: "keys" exercises the screenshot (320 x 200 and
# as seen), pause, help, view and mute keys (sound through SDL's disk driver, to look at) and ends
# with Esc while paused; "pacing" runs 20 s and holds the pacing figures to
# 70.0 frames a second with no underrun; "stale" names a display that does
# not answer, which must end in the terminal fallback's message; "card"
# draws through a renderer asked for by name (SDL's software one), which
# scales the picture as a graphics card would, and ends with Esc;
# "processor" has the program scale the picture itself in place of the X
# server. The keys and processor runs hold the paused window to the
# screenshot enlarged sharply by ImageMagick. "gone" ends the X server
# under the showing window: the program must end with status 1 and its one
# line, not die in the heap as the show's and the sound's threads run.
# "data" runs intro --data with intro-make's file of the own-show texts and
# ends by Esc with that show's exit message.
# "flood" types 300 taps of A (600 scan codes) and then Esc: the show must
# end within a few frames of the Esc all the same.
# Usage: windowRun.sh INTRO INTRO_RECORD esc|close|sigterm|sigint|sighup|keys|pacing|stale|card|processor|gone|flood|data [INTRO_MAKE]
set -euo pipefail
intro=$(realpath "$1") record=$(realpath "$2") ending=$3 maker=${4:-}
fail() { echo "FAIL ($ending): $*" >&2; exit 1; }
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../../pictureColours.sh"
source "$here/../../../scripts/lib/privateDisplay.sh"
start_scratch

data=()
# The window is named by the show's title, the data's where one is given.
title='FANATICO presents Glimmerkeep 2'
if [ "$ending" = data ]; then
  title='OURGROUP presents Our Own Intro'
  # The texts of another group's intro, made into a show-data file; the
  # window must end with that intro's exit message, as the recorder does.
  [ -n "$maker" ] || fail "needs INTRO_MAKE"
  "$maker" "$here/../../tools/intro-make/ownShow" -o "$work/own" 2>/dev/null || fail "intro-make failed"
  data=(--data "$work/own/show.dat")
  "$record" --frames 1 --quiet "${data[@]}" >"$work/expected"
  cmp -s "$work/expected" <("$record" --frames 1 --quiet) && fail "the own show's exit message is the built-in one"
  ending=esc
else
  "$record" --frames 1 --quiet >"$work/expected"
fi

if [ "$ending" = stale ]; then
  # No terminal either (standard input is not one): the show runs unseen
  # until SIGTERM. Only our own lines may reach standard error.
  number=99
  while [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
  (cd "$work" && DISPLAY=":$number" SDL_AUDIODRIVER=alsa exec "$intro" </dev/null >"$work/out" 2>"$work/err") &
  show=$!
  pids+=($show)
  sleep 1.5
  kill -TERM "$show"
  status=0
  wait "$show" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status; stderr: $(cat "$work/err")"
  grep -qx "intro: cannot open a window (no display answers at DISPLAY=:$number); the show runs in the terminal" \
    "$work/err" || fail "no fallback line: $(cat "$work/err")"
  ! grep -v '^intro: ' "$work/err" || fail "other lines on standard error"
  cmp "$work/expected" "$work/out" || fail "the exit message differs"
  exit 0
fi

start_private_x 1920x1080
HOME="$work" openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

audio=dummy
[ "$ending" = keys ] && audio=disk
renderer=
[ "$ending" = card ] && renderer=software
scaler=
[ "$ending" = processor ] && scaler=processor
(cd "$work" && SDL_AUDIODRIVER=$audio SDL_RENDER_DRIVER=$renderer INTRO_SCALER=$scaler SDL_DISKAUDIOFILE="$work/sound.raw" XDG_PICTURES_DIR="$work/pictures" \
   INTRO_PACING_STATS=1 exec "$intro" "${data[@]}" >"$work/out" 2>"$work/err") &
show=$!
pids+=($show)
window=$(timeout 10 xdotool search --sync --name "^$title\$" | head -1) || fail "no window"
sleep 1
import -window "$window" "$work/shot.png"
# Our presenter shows the DAC colours exactly.
picture=$(showsBoardAndLogo "$work/shot.png" 0) || fail "$picture"

if [ "$ending" = gone ]; then
  kill -TERM "$xvfb"
  timeout 5 tail --pid="$show" -f /dev/null || fail "still running without its display"
  status=0
  wait "$show" || status=$?
  [ "$status" -eq 1 ] || fail "exit status $status; stderr: $(cat "$work/err")"
  [ "$(cat "$work/err")" = "intro: the display went away; the show ends" ] ||
    fail "standard error: $(cat "$work/err")"
  exit 0
fi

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

# The frame number and file of the last screenshot line on standard error.
last_shot() {
  local line
  for _ in $(seq 20); do
    line=$(grep '^intro: frame [0-9]* saved as ' "$work/err" | sed -n "${1}p")
    [ -n "$line" ] && break
    sleep 0.1
  done
  [ -n "$line" ] || fail "no screenshot line $1: $(cat "$work/err")"
  echo "$line" | awk '{ print $3, $6 }'
}
# The bytes of the disk driver's sound from offset $1 to $2: all zero?
# The window's top part ($1, a capture) against the screenshot $2 enlarged
# as the sharp view does it: nearest neighbour to the whole multiple, then
# linear. The X server's scaling blends seams in sixteenths, so within
# half a sixteenth of the two colours and a step of rounding: 9 of 255.
shows_sharply() {
  local size w h
  size=$(identify -format %wx%h "$1"); w=${size%x*}; h=${size#*x}
  convert "$2" -filter point -resize "$((w / 320 * 100))%x$((h / 200 * 100))%" -filter triangle \
    -resize "${size}!" "$work/sharp.png"
  local error
  error=$(compare -metric PAE -extract "${w}x$((h * 3 / 10))+0+0" "$1" "$work/sharp.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/') || true
  awk -v e="$error" 'BEGIN { exit !(e != "" && e <= 9 / 255) }' ||
    fail "the window is not the frame enlarged sharply (peak error $error)"
}
# The paused window against the screenshot $1, at its own size (a whole
# multiple across) and at 1000 x 750 (none), then back.
shows_sharply_at_sizes() {
  local size
  size=$(geometry)
  import -window "$window" "$work/paused.png"
  shows_sharply "$work/paused.png" "$1"
  xdotool windowsize --sync "$window" 1000 750
  sleep 0.5
  import -window "$window" "$work/resized.png"
  shows_sharply "$work/resized.png" "$1"
  xdotool windowsize --sync "$window" "${size%x*}" "${size#*x}"
  sleep 0.5
}
silent_between() { [ -z "$(tail -c +"$(($1 + 1))" "$work/sound.raw" | head -c $(($2 - $1)) | tr -d '\0')" ]; }
size_of() { stat -c %s "$1"; }

if [ "$ending" = keys ]; then
  xdotool windowactivate --sync "$window"
  # The screenshot is the recorder's frame: the same pixels through the
  # same palette, and the 5:6 pHYs.
  xdotool key F12
  read -r frame shot < <(last_shot 1)
  [ "$(dirname "$shot")" = "$work/pictures" ] || fail "screenshot in $shot"
  "$record" --frames "$frame" --png "$work/recorded" --png-frames "$frame" --quiet >/dev/null
  recorded="$work/recorded/frame-$(printf %06d "$frame").png"
  [ "$(identify -format '%wx%h %[type]' "$shot")" = "320x200 Palette" ] || fail "the screenshot is not 320 x 200 indexed"
  differing=$(compare -metric AE "$shot" "$recorded" null: 2>&1) || true
  [ "$differing" = 0 ] || fail "screenshot of frame $frame differs from the recorder's in $differing pixels"
  # Pixels 5 wide by 6 tall: 6 a unit across, 5 down, no physical unit.
  [ "$(identify -format '%x %y %U' "$shot")" = "6 5 Undefined" ] || fail "the screenshot's pHYs is not 5:6"
  # Paused: the frame stays, and the help over the picture is not in it.
  xdotool key p
  sleep 0.5
  xdotool key F12
  read -r pausedFrame pausedShot < <(last_shot 2)
  xdotool key F1
  sleep 1
  import -window "$window" "$work/help.png"
  xdotool key F12 F1
  read -r stillFrame stillShot < <(last_shot 3)
  [ "$stillFrame" -eq "$pausedFrame" ] || fail "paused at frame $pausedFrame, later $stillFrame"
  cmp "$pausedShot" "$stillShot" || fail "the paused frame changed (or the help got into it)"
  # Shift+F12: the same paused frame as seen, each pixel 5 by 6, named
  # as F12 names its files.
  xdotool key shift+F12
  read -r seenFrame seenShot < <(last_shot 4)
  [ "$seenFrame" -eq "$pausedFrame" ] || fail "the scaled screenshot is of frame $seenFrame, not $pausedFrame"
  [ "$(dirname "$seenShot")" = "$work/pictures" ] || fail "scaled screenshot in $seenShot"
  [ "$(identify -format '%wx%h' "$seenShot")" = 1600x1200 ] || fail "the scaled screenshot is $(identify -format '%wx%h' "$seenShot")"
  convert "$stillShot" -sample 500%x600% "$work/enlarged.png"
  differing=$(compare -metric AE "$seenShot" "$work/enlarged.png" null: 2>&1) || true
  [ "$differing" = 0 ] || fail "the scaled screenshot differs from the frame scaled 5 by 6 in $differing pixels"
  # The help's box darkens the window above the middle, where the one
  # line of the pause's own box does not reach.
  brightness() { convert "$1" -crop 480x60+240+180 -colorspace gray -format '%[fx:mean]' info:; }
  shows_sharply_at_sizes "$stillShot"
  with=$(brightness "$work/help.png")
  without=$(brightness "$work/paused.png")
  awk -v with="$with" -v without="$without" 'BEGIN { exit !(with < without * 0.6) }' ||
    fail "no help box over the picture (brightness $with with the help, $without without)"
  # Going on: the frames move again.
  xdotool key p
  sleep 1
  xdotool key F12
  read -r goneOnFrame _ < <(last_shot 5)
  [ "$goneOnFrame" -gt $((pausedFrame + 35)) ] || fail "frame $goneOnFrame a second after going on from $pausedFrame"
  # Whole pixels in the 960 x 720 window: 3 x 4 would be 800 tall, so 2 x 2,
  # 640 x 400 with bars all round.
  xdotool key s
  sleep 0.5
  import -window "$window" "$work/whole.png"
  [ "$(convert "$work/whole.png" -crop 960x160+0+0 -format '%[fx:maxima]' info:)" = 0 ] ||
    fail "no bar above the whole-pixel view"
  [ "$(convert "$work/whole.png" -crop 640x400+160+160 -format '%[fx:mean > 0.05]' info:)" = 1 ] ||
    fail "no picture in the whole-pixel view"
  # Muted, the output is silence; unmuted, the music is back.
  xdotool key m
  sleep 0.5
  before=$(size_of "$work/sound.raw")
  sleep 1
  after=$(size_of "$work/sound.raw")
  [ "$after" -gt "$before" ] || fail "no sound written while muted"
  silent_between "$before" "$after" || fail "sound while muted"
  xdotool key m
  sleep 0.5
  before=$(size_of "$work/sound.raw")
  sleep 1
  after=$(size_of "$work/sound.raw")
  ! silent_between "$before" "$after" || fail "silence after unmuting"
  # Esc ends the show while it is paused.
  xdotool key p
  sleep 0.3
  ending=esc
fi

if [ "$ending" = card ]; then
  # The card's whole-pixel view: 640 x 400 in the 960 x 720 window.
  xdotool windowactivate --sync "$window" key s
  sleep 0.5
  import -window "$window" "$work/whole.png"
  [ "$(convert "$work/whole.png" -crop 960x160+0+0 -format '%[fx:maxima]' info:)" = 0 ] ||
    fail "no bar above the whole-pixel view"
  convert "$work/whole.png" -crop 640x400+160+160 "$work/picture.png"
  for colour in '36,57,93' '69,130,178'; do
    [ "$(colourCount "$work/picture.png" "$colour" 0)" -gt $((640 * 400 / 5)) ] ||
      fail "the board's colour $colour is not in the whole-pixel view"
  done
  ending=esc
fi

if [ "$ending" = processor ]; then
  xdotool windowactivate --sync "$window" key p
  sleep 0.5
  xdotool key F12
  read -r _ shot < <(last_shot 1)
  shows_sharply_at_sizes "$shot"
  ending=esc
fi

if [ "$ending" = pacing ]; then
  sleep 19
  ending=sigterm
fi

# The frames the show may take to end after Esc: the emulated keyboard
# holds 17 codes, read one a frame.
floodEscFrames=35
if [ "$ending" = flood ]; then
  xdotool windowactivate --sync "$window" type --delay 1 "$(printf 'a%.0s' $(seq 300))"
  # The screenshot gives the frame shown as Esc goes in.
  xdotool key F12 Escape
  read -r floodFrame _ < <(last_shot 1)
  ending=esc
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
if [ "$3" = pacing ]; then
  stats=$(grep '^intro: .* frames per second shown' "$work/err") || fail "no pacing figures: $(cat "$work/err")"
  echo "$stats"
  rate=$(echo "$stats" | sed 's/.* \([0-9.]*\) frames per second shown.*/\1/')
  awk -v r="$rate" 'BEGIN { exit !(r >= 69.9 && r <= 70.1) }' || fail "$rate frames per second"
  echo "$stats" | grep -q ' 0 samples of audio underrun' || fail "underruns: $stats"
fi
if [ "$3" = flood ]; then
  frames=$(sed -n 's/^intro: \([0-9]*\) frames in .*/\1/p' "$work/err")
  [ -n "$frames" ] || fail "no pacing figures: $(cat "$work/err")"
  [ $((frames - floodFrame)) -le $floodEscFrames ] ||
    fail "the show ended $((frames - floodFrame)) frames after Esc (frame $floodFrame to $frames)"
  echo "Esc after 600 scan codes: the show ended $((frames - floodFrame)) frames on"
fi
