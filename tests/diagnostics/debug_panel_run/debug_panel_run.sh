#!/usr/bin/env bash
# A real run of the developer's debug panel under Xvfb with Openbox, a compositor and a tray: a grown
# broadleaf on the desktop. A click on the tray icon opens the garden and Ctrl+Shift+D the panel over it,
# beside the palette; the keyboard then moves through the panel's controls: "+30" grows the plant thirty
# cycles, the 3D switch goes off and on again, "Ripristina default" reopens the panel where it stood. With
# the panel open, the time-lapse panel shows its "Esporta storia…" and writes the plant's data history to
# the desktop folder (which ends the garden), and the settings' "Esporta registro" writes the support
# archive to Downloads, whose listing is kept. Passes when each step logged its line. Screenshots
# (shot-*.png), the archive's listing and the log stay in the output folder.
#
#     debug_panel_run.sh <verdany> <verdany_grown_plant> <output folder>
set -euo pipefail
program="$1"
grow="$2"
out="$3"
for tool in Xvfb openbox xcompmgr trayer xdotool xwininfo import unzip; do
  command -v "$tool" >/dev/null || { echo "debug_panel_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/shot-*.png "$out"/*.log "$out"/*.txt

. "$(dirname "$0")/../../support/x_session.sh"
x_session_home
export LANGUAGE=it LANG=C.UTF-8 MESA_SHADER_CACHE_DISABLE=true
store="$XDG_DATA_HOME/Verdany"
mkdir -p "$store" "$HOME/Desktop"
# Natural speed, so that only the panel's steps grow the plant; the desktop icons are not read.
printf '{"speed": 6, "lastRunning": 6, "luceIconeFinder": false}\n' >"$XDG_CONFIG_HOME/Verdany/impostazioni.json"
"$grow" "$store" latifoglia 60 0 1 700 >/dev/null
log="$XDG_STATE_HOME/Verdany/verdany.log"
panel_title="Verdany – Debug (più piante)"

x_session_display
x_session_openbox "$out"
x_session_compositor
x_session_tray

shot() { import -window root "$out/shot-$1.png"; }
fail() { echo "debug_panel_run: $*" >&2; status=1; }
. "$(dirname "$0")/../../support/x_windows.sh"
# Presses Tab `n` times in the active window, then Space; waits for `line` to be logged once more.
press_control() {
  local before
  before="$(grep -c -- "$3" "$log" || true)"
  for ((k = 0; k < $1; k++)); do xdotool key Tab; sleep 0.15; done
  xdotool key "$2"
  wait_count "$3" $((before + 1)) 120
}
# The numbers "x y width height" of the last log line "<what> x, y, w×h".
frame_of() {
  sed -n "s/.*$1 \([0-9-]*\), \([0-9-]*\), \([0-9]*\)×\([0-9]*\).*/\1 \2 \3 \4/p" "$log" | tail -1
}

"$program" >"$out/stdout.log" 2>&1 &
app=$!
status=0
wait_for " piante caricate (" 240 || status=1
wait_for "Latifoglia del Nord 1: finestra" 120 || status=1
tray="$(x_session_wait_tray_icon 120)" || fail "no tray icon"

# The garden, then the panel over it beside the palette; the keyboard starts on the play button.
if [ "$status" -eq 0 ]; then
  sleep 2
  xdotool mousemove $tray click 1
  wait_for "giardinaggio: inizio" 60 || status=1
  x_session_until 60 garden_in_front || fail "the garden is not in front"
  sleep 2
  read -r px py pw ph <<<"$(frame_of "palette:")"
  [ -n "${ph:-}" ] || fail "no palette window"
fi
if [ "$status" -eq 0 ]; then
  xdotool key ctrl+shift+d
  panel="$(panel_ready "$panel_title")" || status=1
  settled root 60 || status=1
  shot 1-panel-in-garden
fi

# Thirty cycles at once, shown as a morph of 3 s; the panel's own lines follow.
if [ "$status" -eq 0 ]; then
  press_control 4 space "+30 cicli" || fail "+30 did not grow the plant"
  wait_for "storia " 60 || status=1
  sleep 4
  settled root 60 || status=1
  shot 2-thirty-cycles
fi

# 3D drawing off and on again: seventeen controls on from "+30".
if [ "$status" -eq 0 ]; then
  press_control 17 space "disegno 3D vero: no" || fail "the 3D switch did not turn off"
  sleep 3
  settled root 60 || status=1
  shot 3-flat
  press_control 0 space "disegno 3D vero: sì" || fail "the 3D switch did not turn on"
  sleep 2
  settled root 60 || status=1
  shot 4-solid
fi

# The reset: nineteen controls on; a new panel takes the old one's place.
if [ "$status" -eq 0 ]; then
  press_control 19 space "pannello di debug: ripristina default" || fail "the reset did not run"
  sleep 2
  panel="$(panel_ready "$panel_title")" || status=1
  settled root 60 || status=1
  shot 5-after-reset
fi

# With the panel open, the time-lapse panel shows "Esporta storia…", whose save dialog takes the
# proposed name on the desktop.
if [ "$status" -eq 0 ]; then
  xdotool mousemove $((px + 72 + 157)) $((py + 17)) click 1
  wait_for "time-lapse: pannello di" 30 || status=1
  wait_for "time-lapse: storia letta" 120 || status=1
  read -r wx wy ww wh <<<"$(frame_of "time-lapse: finestra")"
  [ -n "${wh:-}" ] || fail "no time-lapse panel window"
fi
if [ "$status" -eq 0 ]; then
  sleep 3
  settled root 60 || status=1
  shot 6-timelapse-with-export
  found=0
  for _ in $(seq 60); do
    xdotool mousemove $((wx + 734)) $((wy + wh - 63)) click 1
    x_session_until 2 xdotool search --onlyvisible --name "^I dati della storia di " && { found=1; break; }
  done
  [ "$found" -eq 1 ] || fail "no save dialog for the data history"
fi
if [ "$status" -eq 0 ]; then
  sleep 1
  shot 7-history-dialog
  xdotool key Return
  wait_for "storia esportata in " 240 || fail "the data history was not written"
  grep "storia esportata in " "$log" | tail -1 >"$out/history-export.txt"
  ls -l "$HOME"/Desktop/*dati-storia.json >>"$out/history-export.txt" 2>&1 || true
  # Showing the file ends gardening mode and opens its folder in whatever file manager the machine has.
  wait_for "giardinaggio: fine" 60 || status=1
  window_named Desktop 30 >/dev/null || true
  settled root 60 || status=1
  shot 8-history-written
fi

# The support archive from the settings' "Esporta registro", the debug panel still open; the tray
# menu is reached once the garden no longer covers the tray.
if [ "$status" -eq 0 ]; then
  menu_choose 3 "pannello: Impostazioni" || fail "no settings panel"
  panel_ready "Impostazioni" >/dev/null || status=1
  press_control 4 space "registro esportato: Verdany-registro-" || fail "no support archive"
  settled root 60 || status=1
  shot 9-log-exported
  archive="$(ls "$HOME/Downloads"/Verdany-registro-*.zip 2>/dev/null | head -1)"
  if [ -z "$archive" ]; then
    fail "no archive in Downloads"
  else
    unzip -l "$archive" >"$out/archive-listing.txt"
  fi
fi

cp "$log" "$out/verdany.log" 2>/dev/null || true
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
app=""
exit "$status"
