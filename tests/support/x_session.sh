# Sourced by the real runs of the application: a home of their own and a virtual X display, both gone
# when the script exits.
#
#   x_session_home                    HOME and the XDG folders in a new temporary folder, with nothing of
#                                     the caller's desktop session (sets $home)
#   x_session_display <first> [opts]  Xvfb 1920x1080 on the first free display from <first>, with the
#                                     extra Xvfb options; waits for its socket and exports DISPLAY
#   x_session_keep <pid>              ends that process at exit, the last kept first
# The application's own process goes in $app, which the script clears once it has quit; it is ended first.

session_pids=()
app=""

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
