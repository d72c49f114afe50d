#!/usr/bin/env bash
# The inside of clean_install_run.sh, run as root in the chroot: <work folder> holds the packages,
# x_session.sh and out/.
set -euo pipefail
work="$1"
out="$work/out"
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
status=0
fail() { echo "clean_install: $*" | tee -a "$out/failures.txt" >&2; status=1; }

# What the system holds before, so that what the purge leaves behind shows.
listing() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /run -o -path /home \
    -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log -o -path /root \) \
    -prune -o -print | sort
}
listing >"$out/before.txt"
id prova >/dev/null 2>&1 || useradd -m -s /bin/bash prova

# The run's own tools, which the package does not need: the X server, window manager, tray, panel.
apt-get update -qq
apt-get install -y -qq --no-install-recommends xvfb xauth openbox trayer imagemagick x11-utils xdotool \
  lxpanel procps >"$out/tools-apt.log" 2>&1 || fail "the run's tools did not install"
listing >"$out/with-tools.txt"

apt-get install -y --no-install-recommends "$work"/verdany_*.deb >"$out/apt-install.log" 2>&1 ||
  fail "apt could not install the package"
dpkg -L verdany >"$out/dpkg-L.txt"
command -v verdany >/dev/null || fail "verdany is not on the PATH"

cat >/home/prova/run.sh <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
work="$1"
out="$work/out"
run_name=clean_install
. "$work/x_session.sh"
# The session helpers' own scratch folder, removed at the end; the user's home stays for the check.
home="$(mktemp -d)"
export HOME=/home/prova XDG_RUNTIME_DIR=/home/prova/run LANGUAGE=it QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_RUNTIME_DIR" "$HOME/.config/Verdany" "$HOME/.config/autostart" && chmod 700 "$XDG_RUNTIME_DIR"
# One cycle a second, so that the plant has leaves by the time of the screenshot.
printf '{"speed": 7, "lastRunning": 7}\n' >"$HOME/.config/Verdany/impostazioni.json"
log="$HOME/.local/state/Verdany/verdany.log"
x_session_display
x_session_openbox "$out"
x_session_tray
lxpanel >"$out/lxpanel.log" 2>&1 &
x_session_keep $!
status=0
for start in 1 2; do
  verdany >"$out/stdout-$start.log" 2>&1 &
  app=$!
  wait_count " piante caricate (" "$start" 120 || status=1
  if [ "$start" = 1 ]; then
    # Opening at login as a build tree's copy would have left it; the installed program takes it over.
    printf '[Desktop Entry]\nType=Application\nName=Verdany\nExec=/home/prova/build/verdany\n' \
      >"$HOME/.config/autostart/verdany.desktop"
  fi
  if [ "$start" = 2 ]; then
    wait_for "avvio al login: la voce ora avvia /usr/bin/verdany" 60 || status=1
    x_session_wait_tray_icon 60 >"$out/tray-icon.txt" || status=1
    # The first plant is a Latifoglia, whose window bears its name once it is shown.
    x_session_wait_window "Latifoglia 1" 60 || status=1
    wait_for ": ciclo 8 (ciclo 7)" 120 || status=1
    import -window root "$out/desktop.png"
    xdg-open "verdany://gift?c=ABCD2345" >"$out/xdg-open.log" 2>&1 || status=1
    wait_for "link: " 60 || status=1
    import -window root "$out/after-link.png"
    # The panel's menu button stands at its left end, at the bottom of the screen.
    xdotool mousemove 10 1070 click 1
    sleep 1
    import -window root "$out/menu.png"
    # Its first row is the Games category ("Giochi"), whose submenu, one more window of the panel's,
    # holds Verdany.
    shown="$(xdotool search --onlyvisible --class lxpanel 2>/dev/null | wc -l)"
    xdotool mousemove 60 952
    x_session_until 10 sh -c "[ \$(xdotool search --onlyvisible --class lxpanel | wc -l) -gt $shown ]" ||
      echo "clean_install: the Games submenu did not open" >&2
    import -window root "$out/menu-games.png"
    xdotool key Escape || true
  fi
  kill -TERM "$app"
  wait "$app" || true
  app=""
done
cp "$log" "$out/verdany.log"
exit "$status"
INNER
chmod +x /home/prova/run.sh
chown -R prova:prova /home/prova
chmod -R a+rwX "$work"
runuser -u prova -- /home/prova/run.sh "$work" || fail "the run as a user failed (see the logs)"
cp /home/prova/.config/autostart/verdany.desktop "$out/autostart.desktop" 2>/dev/null || true

apt-get purge -y verdany >"$out/apt-purge.log" 2>&1 || fail "apt could not remove the package"
# The libraries that came with it go too, so that the system is as it was before.
apt-get autoremove --purge -y >>"$out/apt-purge.log" 2>&1 || fail "apt could not remove the dependencies"
listing >"$out/after.txt"
comm -13 "$out/with-tools.txt" "$out/after.txt" >"$out/left-behind.txt"
[ -s "$out/left-behind.txt" ] && fail "the purge left files: $(head -5 "$out/left-behind.txt" | tr '\n' ' ')"
find /home/prova -path '*erdany*' >"$out/user-data.txt"
exit "$status"
