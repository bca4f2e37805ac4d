#!/usr/bin/env bash
# intro with no display and no audio device, in a tmux pane: it must say
# both on standard error, and the pane must show the board's
# two colours as 24-bit colour cells; Esc must end the show with the
# recorder's exit message and status 0, and leave the terminal as it was
# (its settings, the main screen, the cursor shown).
# Usage: terminalRun.sh INTRO INTRO_RECORD
set -euo pipefail
intro=$1 record=$2
work=$(mktemp -d)
socket="intro-test-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$record" --frames 1 --quiet >"$work/expected"
cat >"$work/run.sh" <<RUN
stty -g >"$work/before"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=none "$intro" >"$work/out" 2>"$work/err"
echo \$? >"$work/status"
stty -g >"$work/after"
RUN
tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 40 "sh $work/run.sh; sleep 30"
sleep 1.5
tmux -L "$socket" capture-pane -e -p >"$work/pane"
for colour in '36;57;93' '69;130;178'; do
  grep -q "38;2;$colour" "$work/pane" || fail "no cells of colour $colour in the pane"
done
grep -q "^intro: no display; the show runs in the terminal$" "$work/err" || fail "stderr: $(cat "$work/err")"
grep -q "^intro: no audio device (.*); the show runs silent$" "$work/err" || fail "stderr: $(cat "$work/err")"

tmux -L "$socket" send-keys Escape
for _ in $(seq 50); do [ -s "$work/after" ] && break; sleep 0.1; done
[ -s "$work/after" ] || fail "still running after Esc"
[ "$(cat "$work/status")" -eq 0 ] || fail "exit status $(cat "$work/status")"
cmp "$work/expected" "$work/out" || fail "the exit message differs"
cmp -s "$work/before" "$work/after" || fail "terminal settings not restored"
[ "$(tmux -L "$socket" display -p '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
  fail "still on the alternate screen or the cursor hidden"
