#!/usr/bin/env bash
# A real run under Xvfb with PCManFM drawing desktop icons: an ivy planted beside two icons grows for a
# while at one cycle a second. Passes when the log shows the icons read from PCManFM's desktop; the
# screenshots of the way (shot-*.png) and the log (verdany.log) are left in the output folder.
#
#     icons_run.sh <verdany> <verdany_plant_seed> <output folder> [seconds]
set -euo pipefail
program="$1"
seed="$2"
out="$3"
seconds="${4:-60}"
for tool in Xvfb xcompmgr pcmanfm import dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "icons_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/shot-*.png "$out/verdany.log"

. "$(dirname "$0")/../../support/x_session.sh"
x_session_home
mkdir -p "$HOME/Desktop" "$XDG_CONFIG_HOME/pcmanfm/default"

# Three desktop files whose cells PCManFM keeps where they were placed by hand: two stacked beside the
# ivy's pot, one far off. A cell's icon is centred 58 px right of and 31 px below its top left.
touch "$HOME/Desktop/appunti.txt" "$HOME/Desktop/lista.txt" "$HOME/Desktop/lontano.txt"
cat > "$XDG_CONFIG_HOME/pcmanfm/default/desktop-items-0.conf" <<'CONF'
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
x=952
y=833

[lista.txt]
x=952
y=727

[lontano.txt]
x=1500
y=300
CONF
printf '{"speed": 7, "lastRunning": 7}\n' > "$XDG_CONFIG_HOME/Verdany/impostazioni.json"
"$seed" "$XDG_DATA_HOME/Verdany" edera 940 170 7 >/dev/null

x_session_display
# The compositor lets the translucent plant windows show the icons under them.
xcompmgr >/dev/null 2>&1 &
x_session_keep $!

# PCManFM runs, and the application finds it among the processes, once its desktop window shows.
x_session_pcmanfm "$out/pcmanfm.log" || exit 1
import -window root "$out/shot-0-desktop.png"

"$program" >"$out/stdout.log" 2>&1 &
app=$!
shots=4
for i in $(seq 1 "$shots"); do
  sleep $((seconds / shots))
  kill -0 "$app" 2>/dev/null || { echo "icons_run: verdany ended early" >&2; cat "$out/stdout.log" >&2; exit 1; }
  import -window root "$out/shot-$i.png"
done
kill -TERM "$app"
wait "$app" || true
app=""
cp "$XDG_STATE_HOME/Verdany/verdany.log" "$out/verdany.log"

status=0
grep -q "icone della Scrivania da: PCManFM" "$out/verdany.log" || { echo "icons_run: PCManFM not chosen" >&2; status=1; }
grep -q "icone lette: 3" "$out/verdany.log" || { echo "icons_run: the three icons were not read" >&2; status=1; }
grep -q "passo " "$out/verdany.log" || { echo "icons_run: no growth cycle ran" >&2; status=1; }
[ "$status" -eq 0 ] || cat "$out/verdany.log" >&2
exit "$status"
