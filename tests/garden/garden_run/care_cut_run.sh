#!/usr/bin/env bash
# A real run of the care and cutting tools under Xvfb with Openbox: two grown plants, the garden opened
# from the tray, the first plant watered for three seconds, a branch of it cut with the scissors, the
# second plant sawn across and the saw undone. Passes when the log shows the watering, both cuts and
# the undo, and the history folder of the sawn plant held a "prima" and a "dopo" record after the cut.
# Screenshots (care-*.png), the history listings and the log stay in the output folder.
#
#     care_cut_run.sh <verdany> <verdany_grown_plant> <output folder>
set -euo pipefail
program="$1"
grow="$2"
out="$3"
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "care_cut_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/care-*.png "$out"/cards-*.png "$out"/history-*.txt "$out/verdany.log"

. "$(dirname "$0")/../../support/x_session.sh"
x_session_home
mkdir -p "$XDG_DATA_HOME/Verdany"
printf '{"speed": 6, "lastRunning": 6}\n' > "$XDG_CONFIG_HOME/Verdany/impostazioni.json"
"$grow" "$XDG_DATA_HOME/Verdany" latifoglia 160 0 1 600 >/dev/null
"$grow" "$XDG_DATA_HOME/Verdany" prunus 120 0 1 1300 >/dev/null
log="$XDG_STATE_HOME/Verdany/verdany.log"

x_session_display
x_session_openbox "$out"
x_session_tray

# Screen y of a model height (model y grows upwards from the bottom of the 1080-point screen).
sy() { echo $((1080 - $1)); }
# The plants' cards beside the palette, whose water bars rise while a pour goes in.
cards() { import -window root -crop 200x190+1720+20 +repage "$1"; }
cards_changed() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }
history_of() {
  for folder in "$XDG_DATA_HOME"/Verdany/*/; do
    [ -d "$folder/storia" ] || continue
    echo "== $(basename "$folder")"
    ls "$folder/storia"
  done
}

"$program" >"$out/stdout.log" 2>&1 &
app=$!
status=0
wait_for "Prunus 2: finestra" 240 || status=1
tray="$(x_session_wait_tray_icon 60)" || status=1
if [ "$status" -eq 0 ]; then
  xdotool mousemove $tray click 1
  # The keys that choose the tools go to the garden's window once it stands active in front.
  wait_garden_front 30 || status=1

  # Water: the drop held 120 points above the first plant's pot, pouring for three seconds or until the
  # cards show water going in. The pour moves its water by at most 50 ms a step, so on a loaded machine
  # the stream falls in slow motion and a three-second press can end before any of it reached the pot;
  # nothing goes in then, nothing is logged, and the drop is held again.
  xdotool key 2
  sleep 0.5
  xdotool mousemove 610 "$(sy 290)"
  sleep 0.3
  cards "$out/cards-before.png"
  watered=""
  for try in 1 2 3; do
    xdotool mousedown 1
    sleep 1.5
    [ "$try" = 1 ] && import -window root "$out/care-1-pouring.png"
    sleep 1.5
    for _ in $(seq 60); do
      cards "$out/cards-now.png"
      cards_changed "$out/cards-before.png" "$out/cards-now.png" && break
      sleep 1
    done
    xdotool mouseup 1
    sleep 0.5
    [ "$try" = 1 ] && import -window root "$out/care-2-puddles.png"
    wait_for "innaffiata +" 20 2>/dev/null && { watered=yes; break; }
    echo "care_cut_run: no water went in on pour $try; pouring again" >&2
  done
  [ -n "$watered" ] || { echo "care_cut_run: the log never said \"innaffiata +\"" >&2; status=1; }

  # Scissors: up the first plant's trunk until a press cuts above its protected base.
  xdotool key 4
  sleep 0.5
  for h in 260 300 340 380 420 460; do
    xdotool mousemove 600 "$(sy $h)"
    sleep 0.3
    xdotool mousemove 600 "$(sy $((h + 1)))"
    sleep 0.5
    [ "$h" = 260 ] && import -window root "$out/care-3-scissors-hover.png"
    xdotool click 1
    wait_count "tagli, tagliati" 1 4 2>/dev/null && break
  done
  sleep 0.3
  import -window root "$out/care-4-scissors-pieces.png"
  wait_count "tagli, tagliati" 1 5 || status=1
  sleep 4

  # Saw: a line across the second plant, drawn in steps.
  xdotool key 5
  sleep 0.5
  xdotool mousemove 1150 "$(sy 330)"
  xdotool mousedown 1
  for x in $(seq 1160 20 1460); do
    xdotool mousemove "$x" "$(sy 330)"
    sleep 0.03
  done
  # The preview of every piece the line would cut takes a while to draw in a sanitized build.
  sleep 2
  import -window root "$out/care-5-saw-line.png"
  xdotool mouseup 1
  wait_count "tagli, tagliati" 2 20 || status=1
  sleep 0.4
  import -window root "$out/care-6-saw-pieces.png"
  sleep 1
  history_of > "$out/history-after-saw.txt"
  grep -q "prima" "$out/history-after-saw.txt" || { echo "care_cut_run: no \"prima\" record" >&2; status=1; }
  grep -q "dopo" "$out/history-after-saw.txt" || { echo "care_cut_run: no \"dopo\" record" >&2; status=1; }
  xdotool key ctrl+z
  wait_for "annulla taglio" 20 || status=1
  sleep 1
  import -window root "$out/care-7-undone.png"
  history_of > "$out/history-after-undo.txt"
  xdotool key Escape
  wait_for "giardinaggio: fine" 30 || status=1
fi
kill -TERM "$app"
wait "$app" || true
app=""
cp "$log" "$out/verdany.log"
[ "$status" -eq 0 ] || cat "$out/verdany.log" >&2
exit "$status"
