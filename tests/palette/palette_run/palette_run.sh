#!/usr/bin/env bash
# A real run of the gardening palette under Xvfb with Openbox and a tray: three grown plants, one of them
# on the desktop; a click on the tray icon opens the garden with its palette; a double-click on a
# card's name renames the plant; a drag moves a card up the column; the three shelf buttons open the
# pots, the species and the plants set aside, and a click on the garden closes the last; the speed button
# opens the picker and 2× is chosen; the end button closes the garden. Passes when
# each step logged its line. Screenshots (shot-*.png) and the log (verdany.log) stay in the output folder.
#
#     palette_run.sh <verdany> <verdany_grown_plant> <output folder>
set -euo pipefail
program="$1"
grow="$2"
out="$3"
for tool in Xvfb openbox xcompmgr trayer xdotool import; do
  command -v "$tool" >/dev/null || { echo "palette_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/shot-*.png "$out/verdany.log"

. "$(dirname "$0")/../../support/x_session.sh"
x_session_home
mkdir -p "$XDG_DATA_HOME/Verdany"
# Natural speed, so that no cycle runs while the palette is looked at.
printf '{"speed": 6, "lastRunning": 6}\n' > "$XDG_CONFIG_HOME/Verdany/impostazioni.json"
"$grow" "$XDG_DATA_HOME/Verdany" latifoglia 160 0 1 500 >/dev/null
"$grow" "$XDG_DATA_HOME/Verdany" prunus 120 0 1 1000 >/dev/null
"$grow" "$XDG_DATA_HOME/Verdany" latifoglia 60 0 1 1500 >/dev/null
log="$XDG_STATE_HOME/Verdany/verdany.log"

x_session_display
x_session_openbox "$out"
x_session_compositor
x_session_tray

# The palette's window geometry as "x y width height", as it logged it when it opened.
palette_frame() {
  sed -n 's/.*palette: \([0-9-]*\), \([0-9-]*\), \([0-9]*\)×\([0-9]*\).*/\1 \2 \3 \4/p' "$log" | tail -1
}

"$program" >"$out/stdout.log" 2>&1 &
app=$!
status=0
wait_for "3: finestra" 240 || status=1

tray="$(x_session_wait_tray_icon 60)" || status=1
if [ "$status" -eq 0 ]; then
  xdotool mousemove $tray click 1
  wait_garden_front 30 || status=1
  read -r px py pw ph <<<"$(palette_frame)"
  [ -n "${pw:-}" ] || { echo "palette_run: no palette window" >&2; status=1; }
fi
if [ "$status" -eq 0 ]; then
  echo "palette at $px $py, $pw x $ph" >"$out/palette.txt"
  import -window root "$out/shot-1-palette.png"
  # The first card's name: 72 + 12 from the palette's left, 10 from the card's top.
  cx=$((px + 72 + 40))
  cy=$((py + 17))
  xdotool mousemove $cx $cy click --repeat 2 --delay 80 1
  sleep 0.6
  xdotool key ctrl+a
  xdotool type --delay 40 "Gigi"
  sleep 0.3
  import -window root "$out/shot-2-renaming.png"
  xdotool key Return
  wait_for "rinominata: Gigi" 10 || status=1
  sleep 0.5
  # The third card dragged to the top of the column.
  xdotool mousemove $cx $((py + 97 * 2 + 40)) mousedown 1
  for step in 1 2 3 4 5 6 7 8; do xdotool mousemove $cx $((py + 97 * 2 + 40 - step * 25)); sleep 0.05; done
  xdotool mouseup 1
  wait_for "più avanti" 10 || status=1
  sleep 0.5
  import -window root "$out/shot-3-reordered.png"
  # The shelf buttons, the 10th to 12th from the top, below three groups.
  for kind in 0 1 2; do
    xdotool mousemove $((px + 32)) $((py + 10 + 44 * (9 + kind) + 9 * 3 + 20)) click 1
    wait_for "scaffale $kind:" 10 || status=1
    sleep 0.8
    import -window root "$out/shot-3-shelf-$kind.png"
  done
  # A click on the bare garden, far left, closes the shelf; the speed picker then opens alone.
  xdotool mousemove 40 300 click 1
  sleep 0.5
  # The speed button, the 13th from the top: 44 points a button, 9 more after each of the four groups above.
  sx=$((px + 32))
  sy=$((py + 10 + 44 * 12 + 9 * 4 + 20))
  xdotool mousemove $sx $sy click 1
  sleep 1
  import -window root "$out/shot-4-speed-picker.png"
  picker="$(sed -n 's/.*selettore della velocità: \([0-9-]*\), \([0-9-]*\).*/\1 \2/p' "$log" | tail -1)"
  if [ -n "$picker" ]; then
    read -r X Y <<<"$picker"
    # 2× is the picker's third button, 54 points wide from x 6 + 54.
    xdotool mousemove $((X + 6 + 54 * 2 + 27)) $((Y + 6 + 25)) click 1
    wait_for "velocità: 2×" 10 || status=1
  else
    echo "palette_run: no speed picker" >&2
    status=1
  fi
  sleep 1
  import -window root "$out/shot-5-speed-chosen.png"
  # The end button, the bar's first.
  xdotool mousemove $((px + 32)) $((py + 30)) click 1
  wait_for "giardinaggio: fine" 30 || status=1
  sleep 1
  import -window root "$out/shot-6-after.png"
fi
kill -TERM "$app"
wait "$app" || true
app=""
cp "$log" "$out/verdany.log"
[ "$status" -eq 0 ] || cat "$out/verdany.log" >&2
exit "$status"
