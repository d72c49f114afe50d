#!/usr/bin/env bash
# A real run of the gardening palette at work under Xvfb with Openbox and a tray: a grown plant, a plant
# dead of drought and an empty pot on the desktop. A click on the tray icon opens the garden; the species
# shelf opens and its first sprout is dragged into the empty pot; the new plant is renamed on its card;
# with the Move tool the grown plant is carried onto the open shelf "Le tue piante" and set aside, then its
# card is dragged from that shelf back into the garden; resting on the dead plant brings the gardener's
# bubble, whose button asks the question that "Chiama" answers, and the ring of tools turns while the dead
# wood falls and a shoot grows from the stump; the speed picker chooses 2×, then starts the turbo from its
# bubble; the end button closes the garden. Passes when each step logged its line. Screenshots
# (shot-*.png) and the logs (setup.log, verdany.log) stay in the output folder.
#
#     palette_garden_run.sh <verdany> <verdany_grown_plant> <verdany_desk_setup> <output folder>
set -euo pipefail
program="$1"
grow="$2"
setup="$3"
out="$4"
for tool in Xvfb openbox xcompmgr trayer xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "palette_garden_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/shot-*.png "$out/verdany.log" "$out/setup.log"

. "$(dirname "$0")/../../support/x_session.sh"
x_session_home
store="$XDG_DATA_HOME/Verdany"
mkdir -p "$store"
# Natural speed, so that no cycle runs while the palette is at work.
printf '{"speed": 6, "lastRunning": 6}\n' > "$XDG_CONFIG_HOME/Verdany/impostazioni.json"
"$grow" "$store" latifoglia 160 0 1 350 >/dev/null
"$grow" "$store" latifoglia 120 0 1 700 0 secca >/dev/null
log="$XDG_STATE_HOME/Verdany/verdany.log"
QT_QPA_PLATFORM=offscreen "$setup" pot medio 1000 170 >/dev/null 2>&1
# The run's own log starts empty, so that the setup's lines are not taken for the run's.
mv "$log" "$out/setup.log"

x_session_display
x_session_openbox "$out"
x_session_compositor
x_session_tray

shot() { import -window root "$out/shot-$1.png"; }
# Screen y of a model height (model y grows upwards from the bottom of the 1080-point screen).
sy() { echo $((1080 - $1)); }
# The numbers "x y width height" of the last log line "<what>: x, y, w×h".
frame_of() {
  sed -n "s/.*$1: \([0-9-]*\), \([0-9-]*\), \([0-9]*\)×\([0-9]*\).*/\1 \2 \3 \4/p" "$log" | tail -1
}
# A press at one point, moved in steps to another and released there, the picture shot on the way.
drag() {
  local x0="$1" y0="$2" x1="$3" y1="$4" picture="$5" steps=14
  xdotool mousemove "$x0" "$y0" mousedown 1
  # Moved at once, so that the press is no hold.
  xdotool mousemove $((x0 + (x1 - x0) / steps)) $((y0 + (y1 - y0) / steps))
  for ((k = 2; k <= steps; k++)); do
    xdotool mousemove $((x0 + (x1 - x0) * k / steps)) $((y0 + (y1 - y0) * k / steps))
    sleep 0.1
  done
  sleep 1.5
  shot "$picture"
  xdotool mouseup 1
}
# Presses the first button of the last window whose log line starts with <what>: "domanda: " for a
# question, whose first button is its OK, or "fumetto: " for a speech bubble. The window is found by its
# title and the button by where the application said it stands in it.
press_first() {
  local what="$1" line title pattern rx ry window wx wy
  line="$(grep "$what" "$log" | tail -1)"
  title="$(sed -n "s/.*$what\(.*\) (.* a [0-9]*, [0-9]* nella finestra)\$/\1/p" <<<"$line")"
  read -r rx ry <<<"$(sed -n 's/.* a \([0-9]*\), \([0-9]*\) nella finestra)$/\1 \2/p' <<<"$line")"
  pattern="$(sed 's/[][\.*^$?+(){}|/]/\\&/g' <<<"$title")"
  # The window manager has placed the window once it is viewable.
  x_session_wait_window "$pattern" 30 || return 1
  window="$(xdotool search --onlyvisible --name "^$pattern\$" | tail -1)"
  [ -n "$window" ] || { echo "palette_garden_run: no window for \"$title\"" >&2; return 1; }
  # xwininfo, as xdotool counts the window manager's frame twice.
  wx="$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')"
  wy="$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')"
  xdotool mousemove $((wx + rx)) $((wy + ry))
  sleep 0.5
  xdotool click 1
}
answer_ok() { press_first "domanda: "; }

"$program" >"$out/stdout.log" 2>&1 &
app=$!
status=0
wait_for "Latifoglia del Nord 2: finestra" 240 || status=1

tray="$(x_session_wait_tray_icon 60)" || status=1
if [ "$status" -eq 0 ]; then
  xdotool mousemove $tray click 1
  wait_garden_front 30 || status=1
  read -r px py pw ph <<<"$(frame_of palette)"
  [ -n "${ph:-}" ] || { echo "palette_garden_run: no palette window" >&2; status=1; }
fi
# A bar button's centre: 44 points a button from 10 below the top, 9 more after each group above it.
bar_x() { echo $((px + 32)); }
bar_y() { echo $((py + 10 + 44 * $1 + 9 * $2 + 20)); }

if [ "$status" -eq 0 ]; then
  shot 1-palette

  # The species shelf, the 11th button below three groups; its first card is the Latifoglia sprout, 10
  # points in and 56 below the shelf's top, 150 × 196 points.
  xdotool mousemove "$(bar_x)" "$(bar_y 10 3)" click 1
  wait_for "scaffale 1:" 90 || status=1
  sleep 2
  shot 2-species-shelf
  read -r shx shy _ _ <<<"$(frame_of "scaffale 1")"
  # Into the empty pot standing with its base at 1000, 170.
  drag $((shx + 85)) $((shy + 154)) 1000 "$(sy 150)" 3-sprout-dragged
  wait_for "nuovo vaso (Latifoglia) a 1000, 170" 60 || status=1
  sleep 2
  shot 4-planted
fi

if [ "$status" -eq 0 ]; then
  # The new plant stands in front, so its card is the first: its name is 72 + 12 from the palette's left
  # and 10 from the card's top.
  xdotool mousemove $((px + 112)) $((py + 17)) click --repeat 2 --delay 80 1
  sleep 0.8
  xdotool key ctrl+a
  xdotool type --delay 40 "Germoglio"
  sleep 0.5
  shot 5-renaming
  xdotool key Return
  wait_for "rinominata: Germoglio" 20 || status=1
  sleep 1
fi

if [ "$status" -eq 0 ]; then
  # The Move tool, the 2nd button, then the shelf of plants set aside, the 12th.
  xdotool mousemove "$(bar_x)" "$(bar_y 1 1)" click 1
  sleep 0.5
  xdotool mousemove "$(bar_x)" "$(bar_y 11 3)" click 1
  wait_for "scaffale 2:" 30 || status=1
  sleep 1
  read -r shx shy shw shh <<<"$(frame_of "scaffale 2")"
  # The grown plant by its pot, 20 points below its base, onto the middle of the shelf.
  drag 350 "$(sy 150)" $((shx + shw / 2)) $((shy + shh / 2)) 6-carried-over-shelf
  wait_for "Latifoglia del Nord 1 messa da parte" 30 || status=1
  # The shelf fills anew once the plant's state and thumbnail are written.
  for _ in $(seq 100); do
    grep -qs '"onDesktop": *false' "$store"/*/pianta.json && break
    sleep 0.2
  done
  sleep 2
  shot 7-plants-shelf
  # Its card, the first, 10 points in and 70 below the shelf's top, 150 × 168 points, into the garden
  # where it stood.
  drag $((shx + 85)) $((shy + 154)) 350 "$(sy 170)" 8-taken-out
  wait_for "di nuovo sulla Scrivania" 60 || status=1
  sleep 3
  shot 9-back-on-desktop
fi

if [ "$status" -eq 0 ]; then
  # Resting on the dead plant's trunk, 80 points above its base at 700, 170.
  for attempt in 1 2 3 4 5; do
    xdotool mousemove 700 "$(sy 250)"
    sleep 0.3
    xdotool mousemove 702 "$(sy 252)"
    wait_for "bolla del giardiniere:" 4 2>/dev/null && break
  done
  wait_for "bolla del giardiniere:" 1 || status=1
  sleep 1.5
  shot 10-gardener-bubble
  read -r bx by bw bh <<<"$(frame_of "bolla del giardiniere")"
  xdotool mousemove $((bx + bw / 2)) $((by + bh / 2))
  sleep 0.5
  xdotool click 1
  wait_for "domanda: " 10 || status=1
  sleep 1
  shot 11-gardener-question
  answer_ok || status=1
  wait_for "giardiniere al lavoro" 10 || status=1
  sleep 1.3
  shot 12-gardener-ring
  wait_for "giardiniere, tolti" 30 || status=1
  # The ring still turns while the dead wood falls.
  sleep 0.3
  shot 13-wood-falling
  wait_for "giardiniere: getto dal ceppo" 30 || status=1
  sleep 3
  shot 14-revived
fi

if [ "$status" -eq 0 ]; then
  # The speed button, the 13th, below four groups; in its picker 2× is the third button, turbo the sixth,
  # 54 points apart from x 6.
  xdotool mousemove "$(bar_x)" "$(bar_y 12 4)" click 1
  wait_count "selettore della velocità:" 1 10 || status=1
  sleep 1
  shot 15-speed-picker
  read -r spx spy <<<"$(sed -n 's/.*selettore della velocità: \([0-9-]*\), \([0-9-]*\).*/\1 \2/p' "$log" | tail -1)"
  xdotool mousemove $((spx + 6 + 54 * 2 + 27)) $((spy + 6 + 25)) click 1
  wait_for "velocità: 2×" 10 || status=1
  sleep 1
  xdotool mousemove "$(bar_x)" "$(bar_y 12 4)" click 1
  wait_count "selettore della velocità:" 2 10 || status=1
  sleep 1
  read -r spx spy <<<"$(sed -n 's/.*selettore della velocità: \([0-9-]*\), \([0-9-]*\).*/\1 \2/p' "$log" | tail -1)"
  xdotool mousemove $((spx + 6 + 54 * 5 + 27)) $((spy + 6 + 25)) click 1
  wait_for "fumetto: Turbo" 10 || status=1
  sleep 1
  shot 16-turbo-question
  # "Partiamo", the bubble's first button.
  press_first "fumetto: " || status=1
  wait_for "turbo: 20 cicli" 10 || status=1
  sleep 2
  shot 17-turbo
fi

if [ "$status" -eq 0 ]; then
  # The end button, the bar's first.
  xdotool mousemove "$(bar_x)" $((py + 30)) click 1
  wait_for "giardinaggio: fine" 30 || status=1
  sleep 2
  shot 18-after
fi
kill -TERM "$app"
wait "$app" || true
app=""
cp "$log" "$out/verdany.log"
[ "$status" -eq 0 ] || cat "$out/verdany.log" >&2
exit "$status"
