#!/usr/bin/env bash
# A real run of gardening mode under Xvfb with Openbox, a tray and a clock window: two grown plants on
# the desktop, a click on the tray icon opens the garden, the pointer hovers a trunk, wheel notches zoom
# in, "0" zooms out, the first plant is dragged 200 points to the right by its pot with the Move tool and
# turned with the arrow keys, and Escape leaves. Passes when the garden opened and closed, the clock was
# hidden while it was open and shown again afterwards with both plant windows, the plant's move was logged
# and its turn rebuilt. Screenshots (shot-*.png) and the log (verdany.log) stay in the output folder.
#
#     garden_run.sh <verdany> <verdany_grown_plant> <output folder>
set -euo pipefail
program="$1"
grow="$2"
out="$3"
for tool in Xvfb openbox xcompmgr trayer xclock xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "garden_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/shot-*.png "$out/verdany.log"

. "$(dirname "$0")/../../support/x_session.sh"
x_session_home
mkdir -p "$XDG_DATA_HOME/Verdany"
# Natural speed: no cycle runs while the garden is looked at.
printf '{"speed": 6, "lastRunning": 6}\n' > "$XDG_CONFIG_HOME/Verdany/impostazioni.json"
"$grow" "$XDG_DATA_HOME/Verdany" latifoglia 160 0 1 600 >/dev/null
"$grow" "$XDG_DATA_HOME/Verdany" prunus 120 0 1 1300 >/dev/null
log="$XDG_STATE_HOME/Verdany/verdany.log"

x_session_display
x_session_openbox "$out"
x_session_compositor
x_session_tray
xclock -geometry 300x300+800+200 >/dev/null 2>&1 &
x_session_keep $!

# Nothing while the clock's window is not found: a search can miss it while windows come and go, and
# xwininfo given no id waits for a click on a window instead.
clock_state() {
  local id
  id="$(xdotool search --class xclock 2>/dev/null | head -1 || true)"
  [ -n "$id" ] || return 0
  xwininfo -id "$id" 2>/dev/null | sed -n 's/.*Map State: //p' || true
}
clock_hidden() {
  local state
  state="$(clock_state)"
  [ -n "$state" ] && [ "$state" != "IsViewable" ]
}
clock_shown() { [ "$(clock_state)" = "IsViewable" ]; }

"$program" >"$out/stdout.log" 2>&1 &
app=$!
status=0
wait_for "Prunus 2: finestra" 240 || status=1
x_session_wait_window "Prunus 2" 60 || status=1
import -window root "$out/shot-1-desktop.png"

# The tray icon stands in the tray's window at the top right.
tray="$(x_session_wait_tray_icon 60)" || status=1
if [ "$status" -eq 0 ]; then
  xdotool mousemove $tray click 1
  wait_for "nascondo le altre app" 30 || status=1
  x_session_until 30 clock_hidden || { echo "garden_run: the clock stayed over the garden" >&2; status=1; }
  wait_garden_front 30 || status=1
  import -window root "$out/shot-2-garden.png"
  # On the first plant's trunk, 40 points above its base at 170 points from the bottom.
  xdotool mousemove 600 $((1080 - 210))
  sleep 0.3
  xdotool mousemove 601 $((1080 - 211))
  sleep 1
  import -window root "$out/shot-3-hover.png"
  xdotool mousemove 640 600
  for _ in 1 2 3 4 5 6; do xdotool click 4; sleep 0.4; done
  sleep 2
  import -window root "$out/shot-4-zoomed.png"
  xdotool key 0
  sleep 1
  # The first plant's pot, 20 points below its base: pressed and moved at once, so that the press is
  # no hold that would turn the plant, then carried in steps.
  xdotool mousemove 600 $((1080 - 150)) mousedown 1 mousemove 612 $((1080 - 150))
  for x in 640 680 720 760 800; do xdotool mousemove $x $((1080 - 150)); sleep 0.1; done
  sleep 0.5
  import -window root "$out/shot-5-dragging.png"
  xdotool mouseup 1
  wait_for "pianta spostata di 200, 0" 30 || status=1
  sleep 2
  import -window root "$out/shot-6-moved.png"
  # The pressed plant is the selected one: three steps of 15 degrees to the right.
  for _ in 1 2 3; do xdotool key Right; sleep 0.5; done
  wait_for "Latifoglia del Nord 1: lato" 30 || status=1
  sleep 2
  import -window root "$out/shot-7-turned.png"
  xdotool key Escape
  wait_for "giardinaggio: fine" 30 || status=1
  x_session_until 30 clock_shown || { echo "garden_run: the clock is $(clock_state) after the garden" >&2; status=1; }
  # Each plant window comes back on the desktop with its first picture drawn after the garden.
  for plant in "Latifoglia del Nord 1" "Prunus 2"; do x_session_wait_window "$plant" 60 || status=1; done
  import -window root "$out/shot-8-after.png"
fi
kill -TERM "$app"
wait "$app" || true
app=""
cp "$log" "$out/verdany.log"
grep -q "giardinaggio: inizio" "$out/verdany.log" || { echo "garden_run: the garden never opened" >&2; status=1; }
[ "$status" -eq 0 ] || cat "$out/verdany.log" >&2
exit "$status"
