# Sourced by the real runs of the application: a home of their own and a virtual X display, both gone
# when the script exits.
#
#   x_session_home                    HOME and the XDG folders in a new temporary folder, with nothing of
#                                     the caller's desktop session (sets $home), and Italian texts
#   x_session_display <first> [opts]  Xvfb 1920x1080 on the first free display from <first>, with the
#                                     extra Xvfb options; waits for its socket and exports DISPLAY
#   x_session_keep <pid>              ends that process at exit, the last kept first
#   x_session_openbox <out>           Openbox as the window manager, its output in <out>/openbox.log;
#                                     returns once it manages the screen
#   x_session_compositor              xcompmgr, so translucent windows are composited
#   x_session_tray                    a tray at the top right of the screen (trayer)
#   x_session_tray_icon               prints "x y", the centre of the first icon in that tray
#   x_session_wait_tray_icon <secs>   waits for an icon in that tray, then prints it as above
#   x_session_until <secs> <cmd...>   runs the command every tenth of a second until it succeeds
#   x_session_wait_window <name> <secs>  waits for a viewable window whose whole name is <name>
#   x_session_map_state <name>        prints the map state of the first window named <name>
#                                     (IsViewable, IsUnMapped, IsUnviewable)
#   wait_for <text> <seconds>         waits for the application's log ($log) to hold the text
#   wait_count <text> <n> <seconds>   waits for it to hold the text at least n times
#   wait_garden_front <seconds>       waits for the garden to open and its window to stand active over
#                                     the desktop the window manager shows (where it shows one)
# The application's own process goes in $app, which the script clears once it has quit; it is ended first.
# The run's name for its messages goes in $run_name.

session_pids=()
app=""
run_name="${run_name:-$(basename "$0" .sh)}"

# Ends a process of the run only while it is still this shell's child: the number of one that ended long
# ago may already belong to another run's program, as numbers come round quickly on a busy machine.
x_session_kill() {
  [ "$(ps -o ppid= -p "$1" 2>/dev/null | tr -d ' ')" = "$$" ] && kill "$1" 2>/dev/null || true
}

x_session_cleanup() {
  [ -n "$app" ] && x_session_kill "$app"
  for ((k = ${#session_pids[@]} - 1; k >= 0; k--)); do x_session_kill "${session_pids[k]}"; done
  [ -n "${home:-}" ] && rm -rf "$home"
}
trap x_session_cleanup EXIT

x_session_home() {
  home="$(mktemp -d)"
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
  export XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=xcb
  # The runs wait for log lines that name plants, and plants are named in the user's language: Italian
  # here, whatever the machine's.
  export LANGUAGE=it
  unset XDG_CURRENT_DESKTOP WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
  mkdir -p "$XDG_CONFIG_HOME/Verdany" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

x_session_keep() {
  session_pids+=("$1")
}

x_session_display() {
  # A display is this run's once Xvfb's lock file names its server: Xvfb makes that file atomically and gives
  # up when another server holds the number, so runs started side by side try the next one.
  local number=100 pid
  while :; do
    while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
    Xvfb ":$number" -screen 0 1920x1080x24 "$@" -nolisten tcp >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 600); do
      kill -0 "$pid" 2>/dev/null || break
      if [ -S "/tmp/.X11-unix/X$number" ] &&
        [ "$(tr -d ' \n' <"/tmp/.X$number-lock" 2>/dev/null)" = "$pid" ]; then
        x_session_xvfb=$pid
        x_session_keep "$pid"
        export DISPLAY=":$number"
        return 0
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    number=$((number + 1))
    [ "$number" -lt 400 ] || { echo "$run_name: no display for Xvfb" >&2; return 1; }
  done
}

x_session_openbox() {
  local out="$1" wm=""
  : >"$out/openbox.log"
  # A window manager names its check window on the root window once it manages the screen. Openbox quits
  # at once when the display turns its connection away, as a new server on a busy machine now and then
  # did: one that has quit is started again.
  local deadline=$((SECONDS + 30)) next=0
  while [ "$SECONDS" -lt "$deadline" ]; do
    if [ -z "$wm" ] || { ! kill -0 "$wm" 2>/dev/null && [ "$SECONDS" -ge "$next" ]; }; then
      openbox >>"$out/openbox.log" 2>&1 &
      wm=$!
      next=$((SECONDS + 2))
    fi
    x_session_managed && break
    sleep 0.1
  done
  x_session_keep "$wm"
  if ! x_session_managed; then
    local server="running"
    kill -0 "${x_session_xvfb:-0}" 2>/dev/null || server="gone"
    echo "$run_name: openbox never managed the screen $DISPLAY (Xvfb $server); openbox said:" >&2
    tail -n 5 "$out/openbox.log" >&2
    return 1
  fi
  # Every change of the window manager's show-desktop state, for wait_garden_front.
  xprop -root -spy _NET_SHOWING_DESKTOP >"$home/showing-desktop.txt" 2>&1 &
  x_session_keep $!
}

# PCManFM's desktop, with its own session bus, its output in the file `log`; waits until its desktop
# window shows. Like Openbox, PCManFM quits at once when a new server on a busy machine turns its
# connection away: one that has quit is started again, at most every 2 s within the 30 s.
x_session_pcmanfm() {
  local log="$1" pid="" next=0 deadline=$((SECONDS + 30))
  : >"$log"
  while [ "$SECONDS" -lt "$deadline" ]; do
    if [ -z "$pid" ] || { ! kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -ge "$next" ]; }; then
      setsid dbus-run-session -- pcmanfm --desktop >>"$log" 2>&1 &
      pid=$!
      x_session_keep "$pid"
      next=$((SECONDS + 2))
    fi
    xdotool search --onlyvisible --class pcmanfm >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "$run_name: PCManFM never showed its desktop on $DISPLAY; it said:" >&2
  tail -n 5 "$log" >&2
  return 1
}

x_session_managed() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

x_session_until() {
  local seconds="$1"
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

x_session_compositor() {
  xcompmgr >/dev/null 2>&1 &
  x_session_keep $!
}

x_session_tray() {
  trayer --edge top --align right --widthtype request --height 28 --SetDockType true --transparent false \
    --tint 0xdddddd >/dev/null 2>&1 &
  x_session_keep $!
}

x_session_tray_icon() {
  for w in $(xdotool search --class trayer); do xdotool getwindowgeometry --shell "$w"; echo; done |
    awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2; if (w > 10) print x + w / 2, y + h / 2}' |
    head -1
}

x_session_wait_tray_icon() {
  x_session_until "$1" x_session_has_tray_icon || { echo "$run_name: no icon in the tray" >&2; return 1; }
  x_session_tray_icon
}

x_session_has_tray_icon() {
  [ -n "$(x_session_tray_icon)" ]
}

x_session_wait_window() {
  x_session_until "$2" xdotool search --onlyvisible --name "^$1\$" ||
    { echo "$run_name: no window \"$1\" on the screen" >&2; return 1; }
}

x_session_map_state() {
  local window
  window="$(xdotool search --name "^$1\$" 2>/dev/null | head -1)"
  [ -n "$window" ] || { echo "IsUnMapped"; return; }
  xwininfo -id "$window" | sed -n 's/.*Map State: //p'
}

wait_garden_front() {
  wait_for "giardinaggio: inizio" "$1" || return 1
  x_session_until "$1" garden_in_front && return 0
  echo "$run_name: the garden never stood in front (active: \"$(xdotool getactivewindow getwindowname 2>&1)\"," \
    "show-desktop states: $(grep -o '= [0-9]' "$home/showing-desktop.txt" 2>/dev/null | tr -d '= ' | tr '\n' ' '))" >&2
  return 1
}

# Whether the garden's window ("Verdany") is the active one, after the window manager showed the desktop
# each time the application asked it to: the garden maps its window anew over that desktop, which takes
# Openbox out of its show-desktop state again. The spy prints the value it reads when told of a change, so
# a quick show and hide can print two zeros: each request is counted as two changes after the first line,
# ending in a desktop no longer shown.
garden_in_front() {
  [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = Verdany ] || return 1
  grep -q "altre app non nascoste" "$log" 2>/dev/null && return 0
  local asked changes last
  asked="$(grep -c "nascondo le altre app" "$log" 2>/dev/null || true)"
  [ "${asked:-0}" -ge 1 ] || return 1
  changes="$(grep -c '_NET_SHOWING_DESKTOP' "$home/showing-desktop.txt" 2>/dev/null || true)"
  last="$(grep -o '= [0-9]' "$home/showing-desktop.txt" 2>/dev/null | tail -1 | tr -d '= ')"
  [ "${last:-1}" = 0 ] && [ $((${changes:-0} - 1)) -ge $((asked * 2)) ]
}

wait_for() {
  wait_count "$1" 1 "$2"
}

wait_count() {
  local seen
  for _ in $(seq $(($3 * 10))); do
    seen="$(grep -c -- "$1" "$log" 2>/dev/null || true)"
    # No log yet counts as none.
    [ "${seen:-0}" -ge "$2" ] && return 0
    kill -0 "$app" 2>/dev/null || { echo "$run_name: verdany ended early" >&2; return 1; }
    sleep 0.1
  done
  if [ "$2" -eq 1 ]; then echo "$run_name: the log never said \"$1\"" >&2
  else echo "$run_name: the log never said \"$1\" $2 times" >&2; fi
  return 1
}
