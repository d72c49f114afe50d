#!/usr/bin/env bash
# A real run under Xvfb: a store set up by the application's own objects with two plants and an empty pot
# grows for a while, the application quits, and a second start shows the same desktop. Passes when both
# starts load both plants, the second at the cycles the first reached, the empty pot is drawn where it
# stands in both screenshots and the index still holds it; the screenshots (shot-1.png, shot-2.png) and
# the logs are left in the output folder.
#
#     desk_run.sh <verdany> <verdany_desk_setup> <output folder> [seconds per start]
set -euo pipefail
program="$1"
setup="$2"
out="$3"
seconds="${4:-12}"
for tool in Xvfb xcompmgr import convert; do
  command -v "$tool" >/dev/null || { echo "desk_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/shot-*.png "$out"/*.log

. "$(dirname "$0")/../../support/x_session.sh"
x_session_home
# One cycle a second: the second start goes on from the cycle at which the first one quit.
printf '{"speed": 7, "lastRunning": 7, "luceIconeFinder": false}\n' > "$XDG_CONFIG_HOME/Verdany/impostazioni.json"

x_session_display -br
xcompmgr >/dev/null 2>&1 &
x_session_keep $!

# The setup runs on the same 1920 x 1080 screen, which places the plants; the pot stands right of them.
"$setup" plant latifogliaB 500 200 plant edera 900 200 pot grande 1400 300 >"$out/setup.log" 2>&1 ||
  { echo "desk_run: the setup failed" >&2; cat "$out/setup.log" >&2; exit 1; }

status=0
for start in 1 2; do
  "$program" >"$out/stdout-$start.log" 2>&1 &
  app=$!
  # A sanitized build on a busy machine may take many seconds to load; the time to grow counts from then.
  for _ in $(seq 240); do
    grep -q " piante caricate (" "$out/stdout-$start.log" && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.5
  done
  sleep "$seconds"
  kill -0 "$app" 2>/dev/null || { echo "desk_run: verdany ended early" >&2; cat "$out/stdout-$start.log" >&2; exit 1; }
  import -window root "$out/shot-$start.png"
  kill -TERM "$app"
  wait "$app" || true
  app=""
  grep -q " 2 piante caricate (" "$out/stdout-$start.log" ||
    { echo "desk_run: start $start did not load both plants" >&2; status=1; }
  # The pot "grande" (130 x 88 pt) on (1400, 300): its body lies 780 to 868 px from the top. Terracotta
  # is far redder than blue; the grey or black of the bare screen is not.
  red="$(convert "$out/shot-$start.png" -crop 60x60+1370+795 +repage -format '%[fx:mean.r-mean.b]' info:)"
  awk -v r="$red" 'BEGIN { exit !(r > 0.2) }' ||
    { echo "desk_run: start $start shows no pot where it stands (red over blue $red)" >&2; status=1; }
done
grep -q " 2 piante caricate (Latifoglia 1: ciclo [1-9]" "$out/stdout-2.log" ||
  { echo "desk_run: the second start did not go on from the cycles of the first" >&2; status=1; }
cp "$XDG_STATE_HOME/Verdany/verdany.log" "$out/verdany.log"
grep -q '"kind": *"grande"' "$XDG_DATA_HOME/Verdany/indice.json" ||
  { echo "desk_run: the index lost the empty pot" >&2; cat "$XDG_DATA_HOME/Verdany/indice.json" >&2; status=1; }
[ "$status" -eq 0 ] || cat "$out/verdany.log" >&2
exit "$status"
