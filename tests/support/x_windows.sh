# Sourced after x_session.sh by the real runs that look at the program's windows: what the screen shows
# of a window, waits for windows to draw, settle, take the keyboard or go, and the tray menu's rows
# chosen by the keyboard. The program's process is $app, its log $log, the tray icon's "x y" $tray, and a
# screenshot is taken by the run's own `shot <name>`.
#
#   picture <id|root>                  a checksum of what the screen shows there
#   picture_changes <id> <before> <s>  waits until it differs from <before>
#   settled <id|root> <s>              waits until it shows the same twice in a row
#   drawn <id> <s>                     waits until the window shows more than the desktop behind it
#   press_seen <id> <key> <s>          presses the key and waits until the window shows it
#   program_windows                    the program's shown windows, sorted
#   window_named <title> <s>           the shown window of that whole name
#   unmanaged_windows                  the program's windows the window manager leaves alone
#   open_menu                          opens the tray menu and prints its window once drawn
#   gone <id> <s>                      waits until the window is no longer shown
#   plant_drawn <s>                    waits until a plant window stands drawn
#   menu_choose <n> <line> [shot]      chooses the menu's row n until the log says the line once more
#   answer_ok                          presses OK in the last question the log names
#   wait_active <title> <s>            waits until that window has the keyboard
#   panel_ready <title>                waits until that panel has the keyboard and has drawn; prints it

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
  echo "$run_name: window $1 never stood still" >&2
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
  echo "$run_name: window $1 was never drawn" >&2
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
  echo "$run_name: no window \"$1\" on the screen" >&2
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
  [ -n "$menu" ] || { echo "$run_name: the tray menu never showed" >&2; return 1; }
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
  [ -n "$window" ] || { echo "$run_name: no plant window" >&2; return 1; }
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
  echo "$run_name: \"$1\" never had the keyboard" >&2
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
