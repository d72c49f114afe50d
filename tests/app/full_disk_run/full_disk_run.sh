#!/usr/bin/env bash
# A real run under Xvfb on a plant store that is a file system of its own, 16 MB in memory: two plants
# grow a cycle a second, the store is filled to its last byte, the plants grow on while nothing can be
# written, then the space is freed again. Passes when the user was told once, in a bubble, that the
# plants cannot be saved (shot-full.png shows it), the log holds one failure line per plant rather than
# one per cycle, a save's summary counts what failed, the writes start again by themselves once there is
# room, the cycles after that reach the history, and a second start reads both plants, undamaged, at
# least at the cycle the first one showed last. Screenshots, listings and logs stay in the output folder.
#
#     full_disk_run.sh <verdany> <verdany_grown_plant> <output folder>
set -euo pipefail
program="$1"
grow="$2"
out="$3"
for tool in Xvfb xcompmgr import mount; do
  command -v "$tool" >/dev/null || { echo "full_disk_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/shot-*.png "$out"/*.log "$out"/*.txt

. "$(dirname "$0")/../../support/x_session.sh"
# The bubble in the program's own words.
export LANG=it_IT.UTF-8 LANGUAGE=it LC_ALL=
x_session_home
store="$XDG_DATA_HOME/Verdany"
mkdir -p "$store"
if ! mount -t tmpfs -o size=16m,mode=0700 verdany-piante "$store" 2>/dev/null; then
  echo "full_disk_run: no tmpfs can be mounted here (it needs root): skipped" >&2
  exit 77
fi
trap 'umount "$store" 2>/dev/null || umount -l "$store" 2>/dev/null || true; x_session_cleanup' EXIT
log="$XDG_STATE_HOME/Verdany/verdany.log"
printf '{"speed": 7, "lastRunning": 7, "luceIconeFinder": false}\n' > "$XDG_CONFIG_HOME/Verdany/impostazioni.json"
# Young plants, so that the room freed lasts for the cycles after it.
"$grow" "$store" latifoglia 10 0 2 >/dev/null

x_session_display -br
x_session_openbox "$out"
x_session_compositor

status=0
fail() { echo "full_disk_run: $*" >&2; status=1; }
count() { grep -c -- "$1" "$log" 2>/dev/null || true; }
last_cycle() { grep -o " passo [0-9]*, " "$log" | tail -1 | tr -dc '0-9'; }
history_files() { find "$store" -path '*/storia/*' -name '0*' | wc -l; }

"$program" >"$out/stdout-1.log" 2>&1 &
app=$!
wait_for " 2 piante caricate (" 240 || exit 1
wait_count " passo " 3 120 || exit 1
df -k "$store" >"$out/df.txt"

# Full: a ballast takes every byte that is left.
dd if=/dev/zero of="$store/zavorra" bs=4k >/dev/null 2>&1 || true
df -k "$store" >>"$out/df.txt"
wait_for "messaggio: Le piante non si possono salvare" 60 || status=1
sleep 2
import -window root "$out/shot-full.png"
# The plants grow on meanwhile: ten cycles later there is still one failure line per plant.
wait_count " passo " $(($(count " passo ") + 10)) 300 || status=1
[ "$(count " storia non scritta (")" -le 2 ] || fail "$(count " storia non scritta (") failure lines for 2 plants"
# The saver tries again within a minute and its summary says what was not written.
wait_for " non salvate" 90 || status=1
shown_full="$(last_cycle)"
files_full="$(history_files)"

# Room again.
rm -f "$store/zavorra"
df -k "$store" >>"$out/df.txt"
wait_count " storia di nuovo scritta (" 2 120 || status=1
wait_for " le piante si salvano di nuovo" 90 || status=1
wait_count " passo " $(($(count " passo ") + 3)) 180 || status=1
import -window root "$out/shot-back.png"
failed_saves="$(count " non salvate")"
[ "$(history_files)" -gt "$files_full" ] || fail "no cycle reached the history after space came back"
[ "$(count "messaggio: Le piante non si possono salvare")" -eq 1 ] || fail "the bubble came more than once"
shown="$(last_cycle)"
echo "cycles: $shown_full shown while full, $shown at the quit" >"$out/cycles.txt"

kill -TERM "$app"
wait "$app" || true
app=""
cp "$log" "$out/verdany-1.log"
# The save at quit wrote everything: the cycles shown last are in the store.
[ "$(count " non salvate")" -eq "$failed_saves" ] || fail "the save at quit failed: $(grep " piante salvate" "$log" | tail -1)"
[ "$(count "messaggio: Le piante non si possono salvare")" -eq 1 ] || fail "the bubble came again at quit"
shown="$(last_cycle)"
find "$store" -type f -printf "%s %p\n" | sort -k2 >"$out/store.txt"; df -k "$store" >>"$out/df.txt"
grep -q -- "-rovinato-" "$out/store.txt" && fail "a damaged file was set aside"

: >"$log"
"$program" >"$out/stdout-2.log" 2>&1 &
app=$!
wait_for " 2 piante caricate (" 240 || status=1
kill -TERM "$app"
wait "$app" || true
app=""
cp "$log" "$out/verdany-2.log"
for cycle in $(grep -o " letta: ciclo [0-9]*" "$out/verdany-2.log" | tr -dc '0-9 ' ); do
  [ "$cycle" -ge "$shown" ] || fail "a plant came back at cycle $cycle after cycle $shown was shown"
done
grep -q -e "rovinato" -e "non leggibile" -e "rifatto" "$out/verdany-2.log" && fail "the second start met damage"
echo "loaded: $(grep -o " letta: ciclo [0-9]*" "$out/verdany-2.log" | tr '\n' ' ')" >>"$out/cycles.txt"
[ "$status" -eq 0 ] || cat "$out/verdany-1.log" >&2
exit "$status"
