#!/usr/bin/env bash
# Kills the application with SIGKILL, again and again, in the middle of what writes the store: the start
# (the index, states rebuilt and renumbered), growth (a history record a cycle), the save at quit (killed
# some moments after SIGTERM), and gardening (a saw cut across a plant and its undo, killed some moments
# after Ctrl+Z). After every kill the store is read through by verdany_store_check, which changes nothing:
# every plant must still be readable, no file damaged and no cut left in a snapshot without its records.
# Prints a line per kill and the totals (kills, plants lost, files damaged); the logs of the last starts
# and every check stay in the output folder.
#
#     kill_run.sh <verdany> <verdany_grown_plant> <verdany_store_check> <output folder> [rounds]
# Each round kills once in every one of the four places.
set -euo pipefail
program="$1"
grow="$2"
check="$3"
out="$4"
rounds="${5:-2}"
for tool in Xvfb openbox xdotool trayer; do
  command -v "$tool" >/dev/null || { echo "kill_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/*.log "$out"/check-*.txt

. "$(dirname "$0")/../../support/x_session.sh"
x_session_home
store="$XDG_DATA_HOME/Verdany"
mkdir -p "$store"
# A cycle a second, so that every kill during growth meets records being written.
printf '{"speed": 7, "lastRunning": 7, "luceIconeFinder": false}\n' > "$XDG_CONFIG_HOME/Verdany/impostazioni.json"
"$grow" "$store" latifoglia 160 0 1 600 >/dev/null
"$grow" "$store" prunus 120 0 1 1300 >/dev/null
log="$XDG_STATE_HOME/Verdany/verdany.log"
mkdir -p "$XDG_STATE_HOME/Verdany"
expected=2

x_session_display
x_session_openbox "$out"
x_session_tray

sy() { echo $((1080 - $1)); }
# A moment in milliseconds, from 0 to the bound, as sleep wants it.
moment() { awk -v most="$1" -v r="$RANDOM" 'BEGIN { printf "%.3f", most * r / 32767 / 1000 }'; }

kills=0
lost=0
damaged=0
started() {
  : >"$log"
  "$program" >>"$out/stdout.log" 2>&1 &
  app=$!
}
killed() {
  kill -KILL "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
  kills=$((kills + 1))
  local report="$out/check-$kills-$1.txt"
  "$check" "$store" >"$report" 2>&1 || true
  local summary readable files cuts
  summary="$(tail -1 "$report")"
  readable="$(echo "$summary" | sed -n 's/.*leggibili \([0-9]*\).*/\1/p')"
  files="$(echo "$summary" | sed -n 's/.*file rovinati \([0-9]*\).*/\1/p')"
  cuts="$(echo "$summary" | sed -n 's/.*tagli senza storia \([0-9]*\).*/\1/p')"
  lost=$((lost + expected - ${readable:-0}))
  damaged=$((damaged + ${files:-1} + ${cuts:-0}))
  echo "kill $kills ($1): $summary"
}

for round in $(seq "$rounds"); do
  # The start: anywhere in the first seconds, while the index and the states are read and written.
  started
  sleep "$(moment 6000)"
  killed avvio

  # Growth: a moment after a cycle was installed, while the next records are on their way.
  started
  wait_for " passo " 240 || true
  sleep "$(moment 1500)"
  killed crescita

  # The save at quit: SIGTERM, then SIGKILL some moments later, in the middle of the last records.
  started
  wait_for " passo " 240 || true
  kill -TERM "$app"
  sleep "$(moment 800)"
  killed chiusura

  # Gardening: a saw cut across the second plant, undone, and a kill some moments after the undo.
  started
  wait_for "Prunus 2: finestra" 240 || true
  sleep 1
  tray="$(x_session_tray_icon)"
  if [ -n "$tray" ]; then
    xdotool mousemove $tray click 1
    wait_for "giardinaggio: inizio" 60 || true
    sleep 2
    before="$(grep -c "tagli, tagliati" "$log" || true)"
    xdotool key 5
    sleep 0.5
    xdotool mousemove 1150 "$(sy 330)"
    xdotool mousedown 1
    for x in $(seq 1160 20 1460); do
      xdotool mousemove "$x" "$(sy 330)"
      sleep 0.03
    done
    sleep 1
    xdotool mouseup 1
    wait_count "tagli, tagliati" $((before + 1)) 30 || true
    sleep "$(moment 1000)"
    xdotool key ctrl+z
    sleep "$(moment 1500)"
  fi
  killed giardinaggio
done

# A last start reads what all the kills left.
started
wait_for " piante caricate (" 240 || true
loaded="$(grep -o " [0-9]* piante caricate (" "$log" | tr -dc '0-9')"
kill -TERM "$app"
wait "$app" || true
app=""
cp "$log" "$out/verdany-last.log"
echo "kill_run: $kills kills, $lost plants lost, $damaged files damaged; the last start loaded ${loaded:-0} of $expected plants"
[ "$lost" -eq 0 ] && [ "$damaged" -eq 0 ] && [ "${loaded:-0}" -eq "$expected" ]
