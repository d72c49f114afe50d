#!/usr/bin/env bash
# A real run under Xvfb for every key of the settings file at a hostile value (the largest number, the
# smallest, a value of another kind, a huge text), and for files that hold every key at once: each start
# must load its plant, draw it (the screen is no longer bare) and end within the seconds to quit (5 unless
# given) of SIGTERM. Prints a row per start and the totals; each start's log stays in the output folder as
# <name>.log.
#
#     hostile_settings_run.sh <verdany> <verdany_grown_plant> <output folder> [seconds to quit]
set -euo pipefail
program="$1"
grow="$2"
out="$3"
quit_limit="${4:-5}"
for tool in Xvfb xcompmgr import convert; do
  command -v "$tool" >/dev/null || { echo "hostile_settings_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/*.log "$out"/*.png "$out/results.txt"

. "$(dirname "$0")/../../support/x_session.sh"
x_session_home
store="$XDG_DATA_HOME/Verdany"
settings="$XDG_CONFIG_HOME/Verdany/impostazioni.json"
log="$XDG_STATE_HOME/Verdany/verdany.log"
pristine="$home/pristine"
"$grow" "$pristine" latifoglia 20 0 1 >/dev/null

x_session_display -br
x_session_openbox "$out"
x_session_compositor

huge="$(head -c 200000 /dev/zero | tr '\0' 'x')"
# name, then the file's text.
rows=(
  "speed-max" '{"speed": 9223372036854775807}'
  "speed-min" '{"speed": -9223372036854775808}'
  "lastRunning-max" '{"lastRunning": 9223372036854775807, "speed": 0}'
  "lastRunning-min" '{"lastRunning": -9223372036854775808, "speed": 0}'
  "retina-number" '{"retina": 2}'
  "luceIconeFinder-text" '{"luceIconeFinder": "sì"}'
  "turboRitorno-max" '{"turboRitorno": 9223372036854775807, "turboCicli": 9223372036854775807}'
  "turboRitorno-min" '{"turboRitorno": -9223372036854775808}'
  "infoTips-list" '{"infoTips": ["a"]}'
  "plantSize-max" '{"plantSize": 1e12}'
  "plantSize-largest" '{"plantSize": 1.7976931348623157e308}'
  "plantSize-min" '{"plantSize": 1e-300}'
  "plantSize-negative" '{"plantSize": -1e308}'
  "quota-max" '{"quota": 1e308}'
  "quota-min" '{"quota": -1e308}'
  "foreignShade-max" '{"foreignShade": 1e308}'
  "foreignSpace-min" '{"foreignSpace": -1e308}'
  "iconLight-max" '{"iconLight": 1e308}'
  "maxFps-max" '{"maxFps": 1e308}'
  "maxFps-min" '{"maxFps": 1e-300}'
  "slowSteps-max" '{"slowSteps": 1e308}'
  "slowSteps-min" '{"slowSteps": -1e308}'
  "severitaVera-max" '{"severitaVera": 1e308}'
  "turboCicli-min" '{"turboCicli": -9223372036854775808}'
  "turboUltimo-max" '{"turboUltimo": 1e308}'
  "cicloResiduo-max" '{"cicloResiduo": 1e308}'
  "partenzaVeloceFino-max" '{"partenzaVeloceFino": 1e308}'
  "fumettoAggiornamentoDopo-min" '{"fumettoAggiornamentoDopo": -1e308}'
  "sun-huge" "{\"sun\": \"$huge\"}"
  "gardenHideLeaves-text" '{"gardenHideLeaves": "1"}'
  "paletteTopLeft-huge" '{"paletteTopLeft": "{1e308, -1e308}"}'
  "fumettoAggiornamentoVersione-huge" "{\"fumettoAggiornamentoVersione\": \"$huge\"}"
  "lingua-huge" "{\"lingua\": \"$huge\"}"
  "AppleLanguages-many" "{\"AppleLanguages\": [$(for _ in $(seq 5000); do printf '"xx",'; done)\"en\"]}"
  "timeLapse-text" '{"timeLapse": "1e308"}'
  "every-key-largest" '{"speed": 9223372036854775807, "lastRunning": 9223372036854775807, "plantSize": 1e308, "quota": 1e308, "foreignShade": 1e308, "foreignSpace": 1e308, "iconLight": 1e308, "maxFps": 1e308, "slowSteps": 1e308, "severitaVera": 1e308, "turboCicli": 9223372036854775807, "turboUltimo": 1e308, "cicloResiduo": 1e308, "partenzaVeloceFino": 1e308, "fumettoAggiornamentoDopo": 1e308}'
  "every-key-smallest" '{"speed": -9223372036854775808, "lastRunning": -9223372036854775808, "turboRitorno": -9223372036854775808, "plantSize": -1e308, "quota": -1e308, "foreignShade": -1e308, "foreignSpace": -1e308, "iconLight": -1e308, "maxFps": -1e308, "slowSteps": -1e308, "severitaVera": -1e308, "turboCicli": -9223372036854775808, "turboUltimo": -1e308, "cicloResiduo": -1e308, "partenzaVeloceFino": -1e308, "fumettoAggiornamentoDopo": -1e308}'
  "every-key-wrong-kind" '{"speed": "7", "lastRunning": [1], "retina": "no", "luceIconeFinder": 3, "turboRitorno": 2.5, "infoTips": {}, "plantSize": "2", "quota": [0.3], "foreignShade": true, "maxFps": "4", "slowSteps": null, "cicloResiduo": "1e308", "sun": 1, "paletteTopLeft": 7, "lingua": false, "AppleLanguages": "en", "timeLapse": {"data": 1}}'
  "every-key-past-a-double" '{"plantSize": 1e999, "cicloResiduo": 1e999, "maxFps": -1e999}'
)

starts=0
failed=0
for ((i = 0; i < ${#rows[@]}; i += 2)); do
  name="${rows[i]}"
  rm -rf "$store" "$XDG_STATE_HOME/Verdany" "$XDG_CONFIG_HOME/Verdany"
  mkdir -p "$XDG_CONFIG_HOME/Verdany" "$XDG_DATA_HOME"
  cp -r "$pristine" "$store"
  printf '%s\n' "${rows[i + 1]}" >"$settings"
  starts=$((starts + 1))
  problem=""
  "$program" >"$out/$name.stdout" 2>&1 &
  app=$!
  if ! wait_for " 1 piante caricate (" 240 2>/dev/null; then
    problem="the plant was not loaded"
  elif ! x_session_until 60 sh -c "import -window root '$out/$name.png' &&
      convert '$out/$name.png' -format '%[fx:mean>0.002]' info: | grep -q 1"; then
    problem="nothing was drawn"
  fi
  if kill -0 "$app" 2>/dev/null; then
    kill -TERM "$app"
    start="$(date +%s%N)"
    ended=""
    # A deadline of the wall clock, however slowly the loop turns on a busy machine.
    while [ $(($(date +%s%N) - start)) -lt $((quit_limit * 1000000000)) ]; do
      kill -0 "$app" 2>/dev/null || { ended=1; break; }
      sleep 0.05
    done
    seconds="$(awk -v s="$start" -v e="$(date +%s%N)" 'BEGIN { printf "%.1f", (e - s) / 1e9 }')"
    if [ -z "$ended" ]; then
      # Where each thread stands in a quit that takes too long, for whoever reads the failure.
      if command -v gdb >/dev/null; then
        timeout 20 gdb -p "$app" -batch -ex "thread apply all bt 30" >"$out/$name.threads.txt" 2>&1 || true
      fi
      # How long the quit really takes, up to the program's own watchdog, says whether it was slow or hung.
      while [ $(($(date +%s%N) - start)) -lt 35000000000 ] && kill -0 "$app" 2>/dev/null; do sleep 0.1; done
      seconds="$(awk -v s="$start" -v e="$(date +%s%N)" 'BEGIN { printf "%.1f", (e - s) / 1e9 }')"
      if kill -0 "$app" 2>/dev/null; then
        problem="${problem:+$problem; }still running $seconds s after SIGTERM"
        kill -KILL "$app" 2>/dev/null || true
      else
        problem="${problem:+$problem; }quit in $seconds s, more than $quit_limit s after SIGTERM"
      fi
      grep -q "ricevuto, ma" "$log" 2>/dev/null && problem="$problem (ended by the quit watchdog)"
    fi
    wait "$app" 2>/dev/null || true
  else
    seconds="-"
    wait "$app" 2>/dev/null || true
    problem="${problem:+$problem; }ended by itself"
  fi
  app=""
  cp "$log" "$out/$name.log" 2>/dev/null || true
  if [ -n "$problem" ]; then
    failed=$((failed + 1))
    row="FAIL $name: $problem"
    if [ -s "$out/$name.threads.txt" ]; then
      echo "$name: the threads of the quit that took too long:" >&2
      grep -E "^Thread |^#" "$out/$name.threads.txt" | head -n 120 >&2
    fi
  else
    row="ok   $name: quit in $seconds s"
  fi
  echo "$row" | tee -a "$out/results.txt"
done
echo "hostile_settings_run: $starts starts, $((starts - failed)) passed, $failed failed" | tee -a "$out/results.txt"
[ "$failed" -eq 0 ]
