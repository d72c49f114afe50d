#!/usr/bin/env bash
# The packages installed, run and removed on a clean system: a chroot of the same Debian release made
# with debootstrap (the caller makes it and passes it in; this runs as root). Inside, apt installs
# verdany_*.deb with its dependencies, the program starts from the PATH under Xvfb with Openbox, a tray
# and an LXDE panel, twice (the second start plants its first plant), a "verdany://gift?c=…" link is
# opened with xdg-open and must reach the running copy, the applications menu is opened on its Games
# entry, and the package is purged: then only the user's own folders may hold anything of Verdany's.
# Screenshots, logs and listings land in the output folder.
#
#     clean_install_run.sh <chroot> <folder with the .deb files> <output folder>
set -euo pipefail
root="$1"
debs="$2"
out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
[ "$(id -u)" -eq 0 ] || { echo "clean_install_run: run it as root (chroot, apt)" >&2; exit 1; }
[ -x "$root/usr/bin/apt-get" ] || { echo "clean_install_run: $root is no Debian system" >&2; exit 1; }
work="$root/tmp/verdany-check"
rm -rf "$work"
mkdir -p "$work/out" "$out"
cp "$debs"/verdany_*.deb "$work/"
cp "$here/clean_install_inside.sh" "$here/../support/x_session.sh" "$work/"
for fs in proc sys dev; do
  mountpoint -q "$root/$fs" || mount --rbind "/$fs" "$root/$fs"
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
status=0
chroot "$root" /bin/bash /tmp/verdany-check/clean_install_inside.sh /tmp/verdany-check || status=$?
cp -r "$work/out/." "$out/"
exit "$status"
