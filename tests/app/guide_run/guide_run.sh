#!/usr/bin/env bash
# A real run of the guide panel under Xvfb with Openbox and a tray, on a sandbox home, in Italian: the
# tray menu's "Guida" opens the guide book at its index, a click on the first chapter's line opens that
# chapter, and, in the garden, the hover tip of the Water tool's button and its "Guida ›" link open the
# chapter of the tools scrolled to the Water section; last, the palette's guide button opens the index.
# Passes when each step logged its line and drew its window. Screenshots (shot-*.png) and the logs stay
# in the output folder.
#
#     guide_run.sh <verdany> <verdany_grown_plant> <output folder>
set -euo pipefail
program="$1"
grow="$2"
out="$3"
for tool in Xvfb openbox xcompmgr trayer xdotool xwininfo import identify; do
  command -v "$tool" >/dev/null || { echo "guide_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/shot-*.png "$out"/*.log "$out"/*.txt

. "$(dirname "$0")/../../support/x_session.sh"
x_session_home
export LANGUAGE=it LANG=C.UTF-8 MESA_SHADER_CACHE_DISABLE=true
store="$XDG_DATA_HOME/Verdany"
mkdir -p "$store"
# Natural speed, so that no cycle runs meanwhile; the desktop icons are not read.
printf '{"speed": 6, "lastRunning": 6, "luceIconeFinder": false}\n' >"$XDG_CONFIG_HOME/Verdany/impostazioni.json"
"$grow" "$store" latifoglia 120 0 1 900 >/dev/null
log="$XDG_STATE_HOME/Verdany/verdany.log"

x_session_display
x_session_openbox "$out"
x_session_compositor
x_session_tray

shot() { import -window root "$out/shot-$1.png"; }
fail() { echo "guide_run: $*" >&2; status=1; }
# What the screen shows of window `id` (or all of it, for root), as a checksum: the sign that a key or
# a click has had its effect, since the program can take seconds to draw on a loaded machine. The
# screen is read rather than the window, which ImageMagick can wait on for good while it is a menu's.
picture() {
  local crop=()
  if [ "$1" != root ]; then
    crop=(-crop "$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF }
      /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
      END { printf "%dx%d+%d+%d", w, h, x, y }')" +repage)
  fi
  timeout 60 import -window root "${crop[@]}" rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}
# Waits until window `id` shows something else than the picture `before`, for at most `seconds`.
picture_changes() {
  for _ in $(seq $(($3 * 5))); do
    [ "$(picture "$1")" != "$2" ] && return 0
    sleep 0.2
  done
  return 1
}
# Waits until window `id` (or root) shows the same picture twice in a row, for at most `seconds`: it has
# drawn what it has to show.
settled() {
  local last now
  last="$(picture "$1")"
  for _ in $(seq $(($2 * 4))); do
    sleep 0.25
    now="$(picture "$1")"
    [ "$now" = "$last" ] && return 0
    last="$now"
  done
  echo "guide_run: window $1 never stood still" >&2
  return 1
}
# Waits until the screen shows window `id` drawn, for at most `seconds`: more than the one colour of
# the desktop behind it where it stands, the same twice in a row.
drawn() {
  local crop colours
  crop="$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
    END { printf "%dx%d+%d+%d", w, h, x, y }')"
  for _ in $(seq $(($2 * 5))); do
    colours="$(timeout 60 import -window root -crop "$crop" +repage png:- 2>/dev/null | identify -format %k - 2>/dev/null)"
    [ "${colours:-0}" -gt 8 ] && { settled "$1" "$2"; return; }
    sleep 0.2
  done
  echo "guide_run: window $1 was never drawn" >&2
  return 1
}
# Presses `key` and waits, for at most `seconds`, until window `id` shows that it was taken.
press_seen() {
  local before
  before="$(picture "$1")"
  xdotool key "$2"
  picture_changes "$1" "$before" "$3"
}
# The shown windows of the program's, one a line, sorted.
program_windows() { { xdotool search --onlyvisible --pid "$app" 2>/dev/null || true; } | sort; }
# The shown window whose whole name is `title`, waiting for it at most `seconds`.
window_named() {
  local window pattern
  pattern="^$(sed 's/[][\.*^$?+(){}|/]/\\&/g' <<<"$1")\$"
  for _ in $(seq $(($2 * 5))); do
    window="$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | tail -1)"
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.2
  done
  echo "guide_run: no window \"$1\" on the screen" >&2
  return 1
}
# The program's shown windows that the window manager leaves alone, one a line: its tray icon, and
# its menu while one shows.
unmanaged_windows() {
  local window
  for window in $(program_windows); do
    xwininfo -id "$window" 2>/dev/null | grep -q "Override Redirect State: yes" && echo "$window"
  done
}
# Opens the tray menu and prints its window, the one more unmanaged window, once it has drawn its rows.
open_menu() {
  local before menu=""
  before="$(unmanaged_windows)"
  xdotool mousemove $tray click 3
  for _ in $(seq 300); do
    menu="$(comm -13 <(echo "$before") <(unmanaged_windows) | tail -1)"
    [ -n "$menu" ] && break
    sleep 0.2
  done
  [ -n "$menu" ] || { echo "guide_run: the tray menu never showed" >&2; return 1; }
  drawn "$menu" 60 || return 1
  echo "$menu"
}
# Waits until window `id` is gone from the screen, for at most `seconds`.
gone() {
  for _ in $(seq $(($2 * 5))); do
    program_windows | grep -qx "$1" || return 0
    sleep 0.2
  done
  return 1
}
# Waits until the plant stands drawn on the screen, for at most `seconds`: its window's first frame can
# take seconds on a loaded machine, and a menu opened before it shows can close again as it does.
plant_drawn() {
  local window=""
  for _ in $(seq $(($1 * 5))); do
    window="$(comm -23 <(program_windows) <(unmanaged_windows | sort) | head -1)"
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "guide_run: no plant window" >&2; return 1; }
  drawn "$window" "$1"
}
# Chooses the tray menu's row `n` (1 the first; separators do not count) until the log says `line` once
# more, three times at most, with a screenshot `shot` of the menu when given. The menu takes the
# keyboard only a while after it shows on a loaded machine, and a key before that goes to another
# window; so each Down is pressed once the last one showed, and the first until one shows.
menu_choose() {
  local before menu shot_name="${3:-}" moved
  before="$(grep -c -- "$2" "$log" || true)"
  for _ in 1 2 3; do
    menu="$(open_menu)" || return 1
    [ -z "$shot_name" ] || shot "$shot_name"
    shot_name=""
    moved=0
    for _ in 1 2 3 4; do press_seen "$menu" Down 30 && { moved=1; break; }; done
    for ((k = 1; moved && k < $1; k++)); do press_seen "$menu" Down 60 || moved=0; done
    if [ "$moved" -eq 1 ]; then
      xdotool key Return
      wait_count "$2" $((before + 1)) 60 && return 0
    fi
    xdotool key Escape
    gone "$menu" 60 || true
  done
  return 1
}
# Presses the OK button of the last question, found by its title and where the log says the button is.
answer_ok() {
  local line title rx ry window wx wy
  line="$(grep "domanda: " "$log" | tail -1)"
  title="$(sed -n "s/.*domanda: \(.*\) (.* a [0-9]*, [0-9]* nella finestra)\$/\1/p" <<<"$line")"
  read -r rx ry <<<"$(sed -n 's/.* a \([0-9]*\), \([0-9]*\) nella finestra)$/\1 \2/p' <<<"$line")"
  window="$(window_named "$title" 60)" || return 1
  settled "$window" 60 || return 1
  wx="$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')"
  wy="$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')"
  xdotool mousemove $((wx + rx)) $((wy + ry)) click 1
}
# Waits until the window titled `title` has the keyboard, for at most `seconds`: on a loaded machine
# the panel can be told in the log a good while before the window manager gives it the focus.
wait_active() {
  for _ in $(seq $(($2 * 5))); do
    [ "$(xdotool getactivewindow getwindowname 2>/dev/null || true)" = "$1" ] && return 0
    sleep 0.2
  done
  echo "guide_run: \"$1\" never had the keyboard" >&2
  return 1
}
# Waits until the panel titled `title` has the keyboard and has drawn itself; prints its window.
panel_ready() {
  local window
  window="$(window_named "$1" 60)" || return 1
  wait_active "$1" 60 || return 1
  settled "$window" 60 || return 1
  echo "$window"
}
# The geometry "x y width height" of window `id`.
geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}
# The palette's window geometry as "x y width height", as it logged it when it opened.
palette_frame() {
  sed -n 's/.*palette: \([0-9-]*\), \([0-9-]*\), \([0-9]*\)×\([0-9]*\).*/\1 \2 \3 \4/p' "$log" | tail -1
}

"$program" >"$out/stdout.log" 2>&1 &
app=$!
status=0
wait_for " piante caricate (" 240 || status=1
wait_for "Latifoglia del Nord 1: finestra" 120 || status=1
tray="$(x_session_wait_tray_icon 120)" || fail "no tray icon"
plant_drawn 240 || status=1

# The menu's "Guida", the fourth row: the index, at the top.
if [ "$status" -eq 0 ]; then
  menu_choose 4 "pannello: Guida" 1-menu || status=1
  panel="$(panel_ready "Guida")" || status=1
fi
if [ "$status" -eq 0 ]; then
  drawn "$panel" 60 || status=1
  shot 2-index
  grep -q "guida: capitolo" "$log" && fail "the index logged a chapter"
  # The first chapter's line, the first of the text: 20 points in from the card's left, 48 down.
  read -r wx wy _ _ <<<"$(geometry "$panel")"
  before="$(picture "$panel")"
  xdotool mousemove $((wx + 20 + 40)) $((wy + 48 + 9)) click 1
  wait_for "guida: capitolo 1" 60 || status=1
  picture_changes "$panel" "$before" 60 || fail "the chapter page was never drawn"
  settled "$panel" 60 || status=1
  shot 3-chapter-1
  xdotool key Escape
  gone "$panel" 60 || fail "Escape left the guide open"
fi

# In the garden: the Water tool's hover tip, and its "Guida ›".
if [ "$status" -eq 0 ]; then
  xdotool mousemove $tray click 1
  wait_garden_front 60 || status=1
  wait_for "palette: " 60 || status=1
  read -r px py _ _ <<<"$(palette_frame)"
  [ -n "${px:-}" ] || fail "no palette window"
fi
if [ "$status" -eq 0 ]; then
  windows="$(program_windows)"
  # The Water button, the bar's third: 44 points a button, 9 more after the group of the end button.
  xdotool mousemove $((px + 30)) $((py + 10 + 44 * 2 + 9 + 20))
  sleep 0.1
  xdotool mousemove $((px + 32)) $((py + 10 + 44 * 2 + 9 + 22))
  tip=""
  for _ in $(seq 300); do
    tip="$(comm -13 <(echo "$windows") <(program_windows) | tail -1)"
    [ -n "$tip" ] && break
    sleep 0.2
  done
  [ -n "$tip" ] || fail "no hover tip"
fi
if [ "$status" -eq 0 ]; then
  drawn "$tip" 60 || status=1
  shot 4-hover-tip
  read -r tx ty tw th <<<"$(geometry "$tip")"
  echo "tip at $tx $ty, $tw x $th" >"$out/tip.txt"
  # The link stands 9 points in from the tip's lower left corner; the pointer crosses to it.
  xdotool mousemove $((tx + tw / 2)) $((ty + th / 2))
  sleep 0.1
  xdotool mousemove $((tx + 24)) $((ty + th - 17)) click 1
  wait_for "guida: capitolo 3 (attrezzi-acqua)" 60 || status=1
  panel="$(window_named "Guida" 60)" || status=1
fi
if [ "$status" -eq 0 ]; then
  drawn "$panel" 60 || status=1
  shot 5-guide-at-water
  grep -q "guida alla sezione attrezzi-acqua" "$log" || fail "the tip did not ask for its section"
  xdotool key Escape
  gone "$panel" 60 || fail "Escape left the guide open"
fi

# The palette's guide button, the sixteenth, below five groups: the index again.
if [ "$status" -eq 0 ]; then
  xdotool mousemove $((px + 32)) $((py + 10 + 44 * 15 + 9 * 5 + 20)) click 1
  wait_count "pannello: Guida" 3 60 || status=1
  panel="$(window_named "Guida" 60)" || status=1
fi
if [ "$status" -eq 0 ]; then
  drawn "$panel" 60 || status=1
  shot 6-index-from-palette
  [ "$(grep -c "guida: capitolo" "$log")" -eq 2 ] || fail "the palette's guide opened a chapter"
fi
kill -TERM "$app" 2>/dev/null || true
wait "$app" || true
app=""
[ -f "$log" ] && cp "$log" "$out/verdany.log"
[ "$status" -eq 0 ] || { tail -40 "$out/stdout.log" >&2; }
exit "$status"
