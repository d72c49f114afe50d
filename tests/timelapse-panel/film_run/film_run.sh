#!/usr/bin/env bash
# A real run of the film road under Xvfb with Openbox, a compositor, a tray and a session bus of its own on
# which a stand-in file manager answers ShowItems: a grown broadleaf on the desktop, a stored choice of 5
# seconds with music. The tray icon opens the garden, the card's film button the panel; "Crea…" opens the
# save dialog in ~/Videos/Verdany, Return takes the proposed name, the status pane shows the progress and
# then the finished film, whose "show" button asks the file manager to show it. "Fatto" closes the panel;
# opened again with no backdrop, it makes a transparent ProRes film; "Foto…" saves a still. ffprobe checks
# both films (codec, size, frames, length, sound, alpha) and the photo's size. Screenshots (shot-*.png and
# the panel's part, panel-*.png), the file manager's calls and the log stay in the output folder.
#
#     film_run.sh <verdany> <verdany_grown_plant> <verdany_fake_file_manager> <output folder>
set -euo pipefail
program="$1"
grow="$2"
fake="$3"
out="$4"
for tool in Xvfb openbox xcompmgr trayer xdotool import convert identify dbus-daemon ffprobe; do
  command -v "$tool" >/dev/null || { echo "film_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/shot-*.png "$out"/panel-*.png "$out/verdany.log" "$out/file-manager.txt" "$out"/probe-*.json

. "$(dirname "$0")/../../support/x_session.sh"
x_session_home
store="$XDG_DATA_HOME/Verdany"
mkdir -p "$store"
# Natural speed, so that no cycle runs while the panel is at work; the film's stored choice: 5 seconds
# with the track "Serra".
choice="$(printf '{"seconds": 5, "music": "Serra.m4a", "format": "9:16"}' | base64 -w0)"
printf '{"speed": 6, "lastRunning": 6, "timeLapse": {"data": "%s"}}\n' "$choice" \
  >"$XDG_CONFIG_HOME/Verdany/impostazioni.json"
"$grow" "$store" latifoglia 200 0 1 700 >/dev/null
log="$XDG_STATE_HOME/Verdany/verdany.log"
videos="$HOME/Videos/Verdany"
pictures="$HOME/Pictures/Verdany"

dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" >/dev/null 2>&1 &
x_session_keep $!
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
x_session_until 10 test -S "$XDG_RUNTIME_DIR/bus" || { echo "film_run: no session bus" >&2; exit 1; }
"$fake" "$out/file-manager.txt" >"$out/file-manager.log" 2>&1 &
x_session_keep $!
x_session_until 10 grep -q ready "$out/file-manager.log" || { echo "film_run: no file manager" >&2; exit 1; }

x_session_display
x_session_openbox "$out"
x_session_compositor
x_session_tray

shot() { import -window root "$out/shot-$1.png"; }
crop() { convert "$out/shot-$1.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage "$out/panel-$1.png"; }
frame_of() {
  sed -n "s/.*$1 \([0-9-]*\), \([0-9-]*\), \([0-9]*\)×\([0-9]*\).*/\1 \2 \3 \4/p" "$log" | tail -1
}
# A point of the panel from its top left, and one of the status pane (the options column's place).
click_panel() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1; }
click_column() { click_panel $((470 + $1)) $((74 + $2)); }
# The pane's row of buttons, whose centre is this far below the column's top.
pane_row() { echo $((wh - 150 - 176 - lift - 16)); }
# The film button of the first card of the palette.
open_panel() {
  local opened
  opened="$(grep -c "time-lapse: pannello di" "$log" || true)"
  xdotool mousemove $((px + 72 + 157)) $((py + 17)) click 1
  wait_count "time-lapse: pannello di" $((opened + 1)) 30 || return 1
  read -r wx wy ww wh <<<"$(frame_of "time-lapse: finestra")"
  lift=$([ "$wh" -eq 810 ] && echo 90 || echo 0)
}
# "Crea…", then Return in the save dialog once it stands, which takes the proposed name.
create_film() {
  local made
  made="$(grep -c "time-lapse: creo" "$log" || true)"
  # The button works once the preview of the read plan has come back: clicked until the dialog shows.
  press_until 741 $((wh - 32)) "^Il time-lapse di " || { echo "film_run: no save dialog" >&2; return 1; }
  sleep 1
  xdotool key Return
  wait_count "time-lapse: creo" $((made + 1)) 30
}
# Clicks the panel at x y until a window named by the pattern shows, for up to three minutes.
press_until() {
  for _ in $(seq 90); do
    click_panel "$1" "$2"
    x_session_until 2 xdotool search --onlyvisible --name "$3" && return 0
  done
  return 1
}
# Waits until the film being made has written some frames to its temporary file.
wait_frames() {
  x_session_until "$1" sh -c "find '$videos' -name '.*tmp*' -size +200k | grep -q ."
}
# A click on the tray icon opens gardening mode for the n-th time; the palette's frame is read anew.
open_garden() {
  xdotool mousemove $tray click 1
  wait_count "giardinaggio: inizio" "$1" 60 || return 1
  x_session_until 60 garden_in_front || { echo "film_run: the garden is not in front" >&2; return 1; }
  sleep 2
  read -r px py pw ph <<<"$(frame_of "palette:")"
  [ -n "${ph:-}" ] || { echo "film_run: no palette window" >&2; return 1; }
}
probe() {
  ffprobe -v error -of json -count_frames -show_streams -show_format "$1" >"$out/probe-$2.json"
}

"$program" >"$out/stdout.log" 2>&1 &
app=$!
status=0
wait_for "Latifoglia del Nord 1: finestra" 240 || status=1
tray="$(x_session_wait_tray_icon 30)" || status=1
[ "$status" -eq 0 ] && { open_garden 1 || status=1; }

# The H.264 film with music, watched while it is made and when it is done, then shown in the folder.
if [ "$status" -eq 0 ]; then
  open_panel || status=1
  wait_for "time-lapse: storia letta" 120 || status=1
fi
if [ "$status" -eq 0 ]; then
  create_film || status=1
fi
if [ "$status" -eq 0 ]; then
  wait_frames 300 || true
  shot 1-making
  crop 1-making
  wait_for "time-lapse: fatto" 900 || status=1
fi
if [ "$status" -eq 0 ]; then
  sleep 1
  shot 2-done
  crop 2-done
  # The share button's menu, closed again without a choice.
  click_column 191 "$(pane_row)"
  sleep 1
  shot 3-share
  xdotool key Escape
  sleep 1
  # Showing the film in the folder leaves gardening mode, and the panel with it.
  click_column 69 "$(pane_row)"
  wait_for "nel file manager" 30 || status=1
  wait_for "giardinaggio: fine" 30 || status=1
fi

# The transparent ProRes film: the panel opened again, the backdrop set to none.
if [ "$status" -eq 0 ]; then
  open_garden 2 || status=1
  open_panel || status=1
fi
if [ "$status" -eq 0 ]; then
  sleep 2
  click_column 54 233
  sleep 2
  create_film || status=1
  wait_count "time-lapse: fatto" 2 1200 || status=1
fi
if [ "$status" -eq 0 ]; then
  sleep 1
  shot 4-prores
  crop 4-prores
  click_column 283 "$(pane_row)"
  sleep 1
fi

# The photo, from the panel opened once more.
if [ "$status" -eq 0 ]; then
  open_panel || status=1
  wait_for "time-lapse: storia letta" 120 || status=1
fi
if [ "$status" -eq 0 ]; then
  sleep 2
  press_until 633 $((wh - 32)) "^La fotografia di " || { echo "film_run: no photo dialog" >&2; status=1; }
  sleep 1
  xdotool key Return
  wait_for "time-lapse: foto .* salvata" 300 || status=1
fi

# A film under way when the application is told to quit: its temporary file goes with it.
if [ "$status" -eq 0 ]; then
  open_garden 3 || status=1
  open_panel || status=1
fi
if [ "$status" -eq 0 ]; then
  press_until 741 $((wh - 32)) "^Il time-lapse di " || { echo "film_run: no save dialog" >&2; status=1; }
  sleep 1
  xdotool key ctrl+a type "interrotto.mp4"
  xdotool key Return
  wait_count "time-lapse: creo" 3 30 || status=1
  wait_frames 300 || { echo "film_run: the third film wrote no frames" >&2; status=1; }
fi

grep -q "time-lapse: non riuscito" "$log" && { echo "film_run: a film failed" >&2; status=1; }
kill -TERM "$app"
wait "$app" || true
app=""
[ -e "$videos/interrotto.mp4" ] && { echo "film_run: the interrupted film was put in place" >&2; status=1; }
cp "$log" "$out/verdany.log"

# What was made.
film="$(ls "$videos"/*-time-lapse.mp4 2>/dev/null | head -1)"
clear="$(ls "$videos"/*-time-lapse.mov 2>/dev/null | head -1)"
photo="$(ls "$pictures"/*-foto.png 2>/dev/null | head -1)"
ls -la "$videos" "$pictures" >"$out/files.txt" 2>&1 || true
if [ -n "$film" ]; then probe "$film" h264; else echo "film_run: no H.264 film" >&2; status=1; fi
if [ -n "$clear" ]; then probe "$clear" prores; else echo "film_run: no ProRes film" >&2; status=1; fi
if [ -n "$photo" ]; then
  identify -format '%w %h\n' "$photo" >"$out/photo-size.txt"
  cp "$photo" "$out/photo.png"
  [ "$(cat "$out/photo-size.txt")" = "1080 1920" ] || { echo "film_run: the photo is not 1080 × 1920" >&2; status=1; }
else
  echo "film_run: no photo" >&2
  status=1
fi
# No temporary file of a film was left behind.
if ls -A "$videos" | grep -q '^\.'; then echo "film_run: a temporary file stayed" >&2; status=1; fi
grep -q "ShowItems file://.*-time-lapse.mp4" "$out/file-manager.txt" 2>/dev/null ||
  { echo "film_run: the file manager was never asked to show the film" >&2; status=1; }
[ "$status" -eq 0 ] || cat "$out/verdany.log" >&2
exit "$status"
