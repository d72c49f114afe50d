#!/usr/bin/env bash
# A real run of the first-run guide under Xvfb with Openbox, a tray and PCManFM drawing the desktop, on a
# sandbox home with no plants. The welcome bubble shows about a second after the launch; the run follows
# the guide: the tour's pot is put down with a click, the first sprout of the species shelf dragged into
# it, the sprout watered until the guide moves on and moved by its pot, the garden closed with Escape;
# both questions are answered yes (the desktop icons are read, the autostart entry is written), and the
# plant stands growing on the desktop. A second run on a new home skips the guide from its welcome: a
# Latifoglia is planted and the light question follows. Passes when each step logged its line.
# Screenshots (shot-*.png) and the logs stay in the output folder.
#
#     first_run_run.sh <verdany> <output folder>
set -euo pipefail
program="$1"
out="$2"
for tool in Xvfb openbox xcompmgr trayer xdotool xwininfo import pcmanfm dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "first_run_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/shot-*.png "$out"/*.log

. "$(dirname "$0")/../../support/x_session.sh"

# A new home with PCManFM's desktop settings and two icons placed by hand, nothing of Verdany's.
new_home() {
  x_session_home
  export LANG=C.UTF-8 MESA_SHADER_CACHE_DISABLE=true
  rm -rf "$XDG_CONFIG_HOME/Verdany"
  mkdir -p "$HOME/Desktop" "$XDG_CONFIG_HOME/pcmanfm/default"
  touch "$HOME/Desktop/appunti.txt" "$HOME/Desktop/lista.txt"
  cat >"$XDG_CONFIG_HOME/pcmanfm/default/desktop-items-0.conf" <<'CONF'
[*]
wallpaper_mode=color
desktop_bg=#2e4a62
desktop_fg=#ffffff
desktop_shadow=#000000
desktop_font=Sans 12
show_trash=0
show_documents=0
show_mounts=0

[appunti.txt]
x=300
y=200

[lista.txt]
x=300
y=320
CONF
  log="$XDG_STATE_HOME/Verdany/verdany.log"
  entry="$XDG_CONFIG_HOME/autostart/verdany.desktop"
}

shot() { import -window root "$out/shot-$1.png"; }
fail() { echo "first_run_run: $*" >&2; status=1; }
# Screen y of a model height (model y grows upwards from the bottom of the 1080-point screen).
sy() { echo $((1080 - $1)); }
# The numbers "x y width height" of the last log line "<what>: x, y, w×h".
frame_of() {
  sed -n "s/.*$1: \([0-9-]*\), \([0-9-]*\), \([0-9]*\)×\([0-9]*\).*/\1 \2 \3 \4/p" "$log" | tail -1
}
# The seconds of a log line's time of day.
seconds_of() {
  local clock
  clock="$(grep -m1 -- "$1" "$log" | cut -d' ' -f2)"
  echo $((10#${clock:0:2} * 3600 + 10#${clock:3:2} * 60 + 10#${clock:6:2}))
}
# Clicks at `rx, ry` inside the shown window whose whole name is `title`, once it stands still.
click_in() {
  local title="$1" rx="$2" ry="$3" pattern window wx wy
  pattern="$(sed 's/[][\.*^$?+(){}|/]/\\&/g' <<<"$title")"
  x_session_wait_window "$pattern" 30 || return 1
  window="$(xdotool search --onlyvisible --name "^$pattern\$" | tail -1)"
  # xwininfo, as xdotool counts the window manager's frame twice.
  wx="$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')"
  wy="$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')"
  xdotool mousemove $((wx + rx)) $((wy + ry))
  sleep 0.5
  xdotool click 1
}
# Presses the first button of the last bubble titled `title`, where the application said it stands.
press_first() {
  local line rx ry
  line="$(grep "fumetto: $1 (" "$log" | tail -1)"
  read -r rx ry <<<"$(sed -n 's/.* a \([0-9]*\), \([0-9]*\) nella finestra)$/\1 \2/p' <<<"$line")"
  click_in "$1" "$rx" "$ry"
}
# Presses the button `button` of the last bubble titled `title`, not its first.
press_other() {
  local line rx ry
  line="$(grep "pulsante del fumetto $1: $2 a " "$log" | tail -1)"
  read -r rx ry <<<"$(sed -n 's/.* a \([0-9]*\), \([0-9]*\) nella finestra$/\1 \2/p' <<<"$line")"
  click_in "$1" "$rx" "$ry"
}
# A press at one point, moved in steps to another and released there.
drag() {
  local x0="$1" y0="$2" x1="$3" y1="$4" steps=14
  xdotool mousemove "$x0" "$y0" mousedown 1
  # Moved at once, so that the press is no hold.
  xdotool mousemove $((x0 + (x1 - x0) / steps)) $((y0 + (y1 - y0) / steps))
  for ((k = 2; k <= steps; k++)); do
    xdotool mousemove $((x0 + (x1 - x0) * k / steps)) $((y0 + (y1 - y0) * k / steps))
    sleep 0.1
  done
  sleep 1
  xdotool mouseup 1
}
# Starts the display's desktop: PCManFM's icons, then the window manager, the compositor and the tray.
desktop() {
  x_session_display
  x_session_pcmanfm "$out/pcmanfm-$1.log" || return 1
  x_session_openbox "$out"
  x_session_compositor
  x_session_tray
}
# Ends the program with the signal a session's end sends and waits for it.
quit_app() {
  kill -TERM "$app" 2>/dev/null || true
  wait "$app" || true
  app=""
}

status=0
new_home
desktop 1
"$program" >"$out/stdout-1.log" 2>&1 &
app=$!

# The welcome, about a second after the launch.
wait_for "fumetto: Benvenuto in Verdany (" 240 || status=1
if [ "$status" -eq 0 ]; then
  loaded="$(seconds_of " piante caricate (")"
  welcome="$(seconds_of "guida: welcome")"
  echo "welcome $((welcome - loaded)) s after the plants were loaded" >"$out/timing.txt"
  [ $((welcome - loaded)) -le 3 ] || fail "the welcome came $((welcome - loaded)) s after the launch"
  x_session_wait_window "Benvenuto in Verdany" 30 || status=1
  sleep 1
  shot 1-welcome
  press_first "Benvenuto in Verdany" || status=1
  wait_for "guida: pot" 30 || status=1
  wait_garden_front 60 || status=1
  wait_for "fumetto: Il vaso (" 30 || status=1
  sleep 1
  shot 2-pot-in-hand
fi

# The pot: one click on the garden puts it down.
if [ "$status" -eq 0 ]; then
  xdotool mousemove 900 "$(sy 170)"
  sleep 0.5
  xdotool mousemove 901 "$(sy 170)"
  sleep 0.5
  xdotool click 1
  wait_for "vaso vuoto 1 (" 30 || status=1
  wait_for "guida: species" 30 || status=1
  wait_for "scaffale 1:" 30 || status=1
  sleep 1.5
  shot 3-species-shelf
fi

# The sprout: the species shelf's first card, 10 points in and 56 below its top, 150 × 196 points,
# dragged into the pot just put down.
if [ "$status" -eq 0 ]; then
  read -r bx by <<<"$(sed -n 's/.*vaso vuoto 1 ([^)]*) a \([0-9]*\), \([0-9]*\).*/\1 \2/p' "$log" | tail -1)"
  read -r shx shy _ _ <<<"$(frame_of "scaffale 1")"
  drag $((shx + 85)) $((shy + 154)) "$bx" "$(sy $((by - 20)))"
  wait_for "guida: water" 60 || status=1
  wait_for "fumetto: Acqua (" 30 || status=1
  sleep 1.5
  shot 4-sprout-planted
fi

# The water: the drop held 120 points above the pot until the card's water passes six tenths.
if [ "$status" -eq 0 ]; then
  xdotool mousemove "$bx" "$(sy $((by + 120)))"
  sleep 0.3
  xdotool mousedown 1
  sleep 1
  shot 5-watering
  wait_for "guida: move" 90 || status=1
  xdotool mouseup 1
  wait_for "fumetto: Spostare la pianta (" 30 || status=1
  sleep 1.5
  shot 6-move
fi

# The move: the plant by its pot, 250 points to the left.
if [ "$status" -eq 0 ]; then
  drag "$bx" "$(sy $((by - 20)))" $((bx - 250)) "$(sy $((by - 20)))"
  wait_for "guida: finish" 60 || status=1
  wait_for "fumetto: Fatto! (" 30 || status=1
  sleep 1.5
  shot 7-done
fi

# Escape closes the garden; the light question follows at once, then the login question.
if [ "$status" -eq 0 ]; then
  xdotool key Escape
  wait_for "giardinaggio: fine" 60 || status=1
  wait_for "fumetto: Luce dalle icone (" 30 || status=1
  sleep 1.5
  shot 8-light-question
  press_first "Luce dalle icone" || status=1
  wait_for "guida: login" 30 || status=1
  wait_for "icone della Scrivania da: PCManFM" 60 || status=1
  wait_for "fumetto: Aprire Verdany all'accesso? (" 30 || status=1
  sleep 1.5
  shot 9-login-question
  press_first "Aprire Verdany all'accesso?" || status=1
  wait_for "avvio al login: acceso" 30 || status=1
  wait_for "guida del primo avvio: fine" 30 || status=1
  [ -f "$entry" ] || fail "no autostart entry after the yes"
  wait_for "icone lette: 2" 120 || status=1
  sleep 3
  shot 10-growing
fi
grep -q "guida: saltata" "$log" 2>/dev/null && fail "the first run skipped the guide"
grep -q "guida: primo germoglio, acqua 30 %" "$log" 2>/dev/null || fail "the first sprout got no water"
grep -q "partenza veloce: 9 cicli" "$log" 2>/dev/null || fail "no fast start"
[ -n "$app" ] && quit_app
cp "$log" "$out/verdany-1.log" 2>/dev/null || true
x_session_cleanup
session_pids=()
home=""

# The second run: a new home, its welcome skipped.
if [ "$status" -eq 0 ]; then
  new_home
  desktop 2
  "$program" >"$out/stdout-2.log" 2>&1 &
  app=$!
  wait_for "pulsante del fumetto Benvenuto in Verdany: Salta la guida a " 240 || status=1
  if [ "$status" -eq 0 ]; then
    press_other "Benvenuto in Verdany" "Salta la guida" || status=1
    wait_for "guida: saltata (passo welcome)" 30 || status=1
    wait_for "partenza veloce: 9 cicli da 80 minuti di schermo acceso" 30 || status=1
    wait_for "fumetto: Luce dalle icone (" 30 || status=1
    wait_for " 1: finestra" 60 || status=1
    sleep 1.5
    shot 11-skipped-light-question
    grep -q "nuovo vaso (Latifoglia[^)]*) a 960, 170" "$log" || fail "no Latifoglia in the middle of the screen"
    press_other "Luce dalle icone" "Più tardi" || status=1
    wait_for "luce dalle icone: più tardi" 30 || status=1
    wait_for "fumetto: Aprire Verdany all'accesso? (" 30 || status=1
    press_other "Aprire Verdany all'accesso?" "No, grazie" || status=1
    wait_for "guida del primo avvio: fine" 30 || status=1
    sleep 1.5
    shot 12-skipped-done
  fi
  [ -n "$app" ] && quit_app
  cp "$log" "$out/verdany-2.log" 2>/dev/null || true
fi
[ "$status" -eq 0 ] || { tail -40 "$out/stdout-1.log" >&2; }
exit "$status"
