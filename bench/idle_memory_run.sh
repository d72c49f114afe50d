#!/usr/bin/env bash
# A real run under Xvfb on three broadleaves of a thousand days at natural speed: how much memory the
# application keeps and how much CPU it takes while nothing happens. The plants are grown once into a
# store kept in <work folder>/store (delete it to grow them anew), then the program is started on a copy of
# it. Prints the first cycle's log line (the one after the launch), the CPU time up to the end of it, the
# resident and peak memory once the start-up has settled, and the CPU time of the idle seconds from half a
# minute after that.
#
#     idle_memory_run.sh <verdany> <verdany_grown_plant> <work folder> [idle seconds]
set -euo pipefail
program="$1"
grow="$2"
work="$3"
idle="${4:-300}"
for tool in Xvfb xcompmgr; do
  command -v "$tool" >/dev/null || { echo "idle_memory_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$work"
if [ ! -d "$work/store" ]; then
  "$grow" "$work/store.new" latifoglia 1000 0 3 720 >"$work/grown.txt"
  mv "$work/store.new" "$work/store"
fi

. "$(dirname "$0")/../tests/support/x_session.sh"
x_session_home
store="$XDG_DATA_HOME/Verdany"
mkdir -p "$(dirname "$store")"
cp -a "$work/store" "$store"
log="$XDG_STATE_HOME/Verdany/verdany.log"
printf '{"speed": 6, "lastRunning": 6, "luceIconeFinder": false}\n' >"$XDG_CONFIG_HOME/Verdany/impostazioni.json"

x_session_display -br
x_session_openbox "$work"
x_session_compositor

# The process's CPU seconds (user and system) from its /proc entry.
cpu() { awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$app/stat"; }
status_kb() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$app/status"; }

started=$(date +%s.%N)
"$program" >"$work/stdout.log" 2>&1 &
app=$!
wait_for " 3 piante caricate (" 240
wait_for " passo " 240
# The cycle's records are written on the history queue after its scenes: settled once the resident size
# has stopped moving for three seconds running.
last=0
steady=0
for _ in $(seq 600); do
  rss="$(status_kb VmRSS)"
  if [ "$rss" = "$last" ]; then steady=$((steady + 1)); else steady=0; fi
  last="$rss"
  [ "$steady" -ge 30 ] && break
  sleep 0.1
done
settled=$(date +%s.%N)
grep -m1 " passo " "$log" | sed 's/^/cycle: /'
printf 'start-up: %.1f s wall, %.2f s CPU\n' "$(echo "$settled - $started" | bc)" "$(cpu)"
printf 'settled: VmRSS %d MB, VmHWM %d MB\n' $(($(status_kb VmRSS) / 1024)) $(($(status_kb VmHWM) / 1024))
# The frames that show the new cycle's start are drawn within the first seconds after it: the idle
# window opens half a minute later.
sleep 30
cpu_start="$(cpu)"
opened="$(date '+%Y-%m-%d %H:%M:%S')"
sleep "$idle"
cpu_end="$(cpu)"
closed="$(date -d '+31 seconds' '+%Y-%m-%d %H:%M:%S')"
printf 'idle %s s: %.2f s CPU, %.3f %%; VmRSS %d MB, VmHWM %d MB\n' "$idle" \
  "$(echo "$cpu_end - $cpu_start" | bc)" "$(echo "($cpu_end - $cpu_start) * 100 / $idle" | bc -l)" \
  $(($(status_kb VmRSS) / 1024)) $(($(status_kb VmHWM) / 1024))
# The frames drawn meanwhile, which make the bursts of an idle plant's CPU: the reports every 30 s count
# them, the one after the window's end included.
sleep 31
frames="$(awk -v from="$opened" -v to="$closed" '{ stamp = $1 " " $2 }
  stamp > from && stamp <= to && $4 == "30" && $7 == "piante," { n += $8 } END { print n + 0 }' "$log")"
echo "frames drawn in the idle window: $frames"
cp "$log" "$work/verdany.log"
kill -TERM "$app"
wait "$app" || true
app=""
