# Sourced by the real runs of the application: a home of their own and a virtual X display, both gone
# when the script exits.
#
#   x_session_home                    HOME and the XDG folders in a new temporary folder, with nothing of
#                                     the caller's desktop session (sets $home), and Italian texts
#   x_session_display <first> [opts]  Xvfb 1920x1080 on the first free display from <first>, with the
#                                     extra Xvfb options; waits for its socket and exports DISPLAY
#   x_session_keep <pid>              ends that process at exit, the last kept first
#   x_session_openbox <out>           Openbox as the window manager, its output in <out>/openbox.log
#   x_session_compositor              xcompmgr, so translucent windows are composited
#   x_session_tray                    a tray at the top right of the screen (trayer)
#   x_session_tray_icon               prints "x y", the centre of the first icon in that tray
#   wait_for <text> <seconds>         waits for the application's log ($log) to hold the text
#   wait_count <text> <n> <seconds>   waits for it to hold the text at least n times
# The application's own process goes in $app, which the script clears once it has quit; it is ended first.
# The run's name for its messages goes in $run_name.

session_pids=()
app=""
run_name="${run_name:-$(basename "$0" .sh)}"

x_session_cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  for ((k = ${#session_pids[@]} - 1; k >= 0; k--)); do kill "${session_pids[k]}" 2>/dev/null || true; done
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
  local number="$1"
  shift
  while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
  Xvfb ":$number" -screen 0 1920x1080x24 "$@" -nolisten tcp >/dev/null 2>&1 &
  x_session_keep $!
  for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done
  export DISPLAY=":$number"
}

x_session_openbox() {
  openbox >"$1/openbox.log" 2>&1 &
  x_session_keep $!
  sleep 1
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
