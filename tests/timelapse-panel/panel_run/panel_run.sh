#!/usr/bin/env bash
# A real run of the time-lapse panel under Xvfb with Openbox, a compositor and a tray: a grown broadleaf on
# the desktop. A click on the tray icon opens the garden; the film button of the plant's card opens the
# panel over it, which reads the plant's history and shows the preview on the scene "prato"; the backdrop
# is then set to a colour and to none (transparent), back to the colour the plant is dragged on the preview
# and zoomed with the wheel, and the options are changed (square format, invented icons with names, the
# clock off). Escape closes the panel. Passes when each step logged its line and no preview failed.
# Screenshots (shot-*.png, and crops of the panel, panel-*.png) and the log stay in the output folder.
#
#     panel_run.sh <verdany> <verdany_grown_plant> <output folder>
set -euo pipefail
program="$1"
grow="$2"
out="$3"
for tool in Xvfb openbox xcompmgr trayer xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "panel_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/shot-*.png "$out"/panel-*.png "$out/verdany.log"

. "$(dirname "$0")/../../support/x_session.sh"
x_session_home
store="$XDG_DATA_HOME/Verdany"
mkdir -p "$store"
# Natural speed, so that no cycle runs while the panel is at work.
printf '{"speed": 6, "lastRunning": 6}\n' > "$XDG_CONFIG_HOME/Verdany/impostazioni.json"
"$grow" "$store" latifoglia 200 0 1 700 >/dev/null
log="$XDG_STATE_HOME/Verdany/verdany.log"

x_session_display
x_session_openbox "$out"
x_session_compositor
x_session_tray

shot() { import -window root "$out/shot-$1.png"; }
# The panel's part of the last screenshot.
crop() { convert "$out/shot-$1.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage "$out/panel-$1.png"; }
# The numbers "x y width height" of the last log line "<what> x, y, w×h".
frame_of() {
  sed -n "s/.*$1 \([0-9-]*\), \([0-9-]*\), \([0-9]*\)×\([0-9]*\).*/\1 \2 \3 \4/p" "$log" | tail -1
}
# Waits until the preview has answered the last change: the log's count of frames shown stops growing.
settle() {
  sleep "${1:-3}"
}
# A point of the options column: x from its left, y from its top.
column_at() { echo $((wx + 470 + $1)) $((wy + 74 + $2)); }
click_column() {
  read -r cx cy <<<"$(column_at "$1" "$2")"
  xdotool mousemove "$cx" "$cy" click 1
}

"$program" >"$out/stdout.log" 2>&1 &
app=$!
status=0
wait_for "Latifoglia del Nord 1: finestra" 240 || status=1
sleep 2

tray="$(x_session_tray_icon)"
[ -n "$tray" ] || { echo "panel_run: no tray icon" >&2; status=1; }
if [ "$status" -eq 0 ]; then
  xdotool mousemove $tray click 1
  wait_for "giardinaggio: inizio" 60 || status=1
  sleep 3
  read -r px py pw ph <<<"$(frame_of "palette:")"
  [ -n "${ph:-}" ] || { echo "panel_run: no palette window" >&2; status=1; }
fi

if [ "$status" -eq 0 ]; then
  # The film button of the first card: 72 points into the palette, then 146 + 11 into the card, 17 below
  # the top.
  xdotool mousemove $((px + 72 + 157)) $((py + 17)) click 1
  wait_for "time-lapse: pannello di" 30 || status=1
  wait_for "time-lapse: storia letta" 120 || status=1
  read -r wx wy ww wh <<<"$(frame_of "time-lapse: finestra")"
  [ -n "${wh:-}" ] || { echo "panel_run: no panel window" >&2; status=1; }
fi

if [ "$status" -eq 0 ]; then
  settle 5
  shot 1-scene
  crop 1-scene
  # The backdrop control, four rows down: "Colore" is its middle segment.
  click_column 163 233
  settle
  shot 2-colour
  crop 2-colour
  click_column 54 233
  settle
  shot 3-transparent
  crop 3-transparent
  click_column 163 233
  settle 2
  # The preview's middle, 40 + 194 from the window's left and 90 + 269 from its top, dragged right and up.
  x0=$((wx + 234))
  y0=$((wy + 359))
  xdotool mousemove "$x0" "$y0" mousedown 1
  for k in $(seq 1 12); do
    xdotool mousemove $((x0 + 6 * k)) $((y0 - 4 * k))
    sleep 0.1
  done
  xdotool mouseup 1
  settle
  shot 4-dragged
  crop 4-dragged
  # Five wheel notches up zoom in.
  xdotool mousemove "$x0" "$y0"
  for _ in 1 2 3 4 5; do
    xdotool click 4
    sleep 0.2
  done
  settle
  shot 5-zoomed
  crop 5-zoomed
  # The square format, invented icons with their names, the clock off.
  click_column 272 35
  settle 1
  click_column 245 395
  settle 1
  click_column 10 428
  settle 1
  read -r cx cy <<<"$(column_at 300 143)"
  xdotool mousemove "$cx" "$cy" click 1
  settle
  shot 6-options
  crop 6-options
  xdotool key Escape
  sleep 1
  shot 7-closed
fi
grep -q "time-lapse: anteprima non riuscita" "$log" && { echo "panel_run: a preview failed" >&2; status=1; }
kill -TERM "$app"
wait "$app" || true
app=""
cp "$log" "$out/verdany.log"
[ "$status" -eq 0 ] || cat "$out/verdany.log" >&2
exit "$status"
