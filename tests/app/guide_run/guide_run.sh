#!/usr/bin/env bash
# A real run of the guide panel under Xvfb with Openbox and a tray, on a sandbox home, in Italian: the
# tray menu's "Guida" opens the guide book at its index, a click on the first chapter's line opens that
# chapter, and, in the garden, the hover tip of the Water tool's button and its "Guida ›" link open the
# chapter of the tools scrolled to the Water section; last, the palette's guide button opens the index.
# Passes when each step logged its line and drew its window. Screenshots (shot-*.png) and the logs stay
# in the output folder.
#
#     guide_run.sh <verdany> <verdany_grown_plant> <output folder>
set -euo pipefail
program="$1"
grow="$2"
out="$3"
for tool in Xvfb openbox xcompmgr trayer xdotool xwininfo import identify; do
  command -v "$tool" >/dev/null || { echo "guide_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/shot-*.png "$out"/*.log "$out"/*.txt

. "$(dirname "$0")/../../support/x_session.sh"
x_session_home
export LANGUAGE=it LANG=C.UTF-8 MESA_SHADER_CACHE_DISABLE=true
store="$XDG_DATA_HOME/Verdany"
mkdir -p "$store"
# Natural speed, so that no cycle runs meanwhile; the desktop icons are not read.
printf '{"speed": 6, "lastRunning": 6, "luceIconeFinder": false}\n' >"$XDG_CONFIG_HOME/Verdany/impostazioni.json"
"$grow" "$store" latifoglia 120 0 1 900 >/dev/null
log="$XDG_STATE_HOME/Verdany/verdany.log"

x_session_display
x_session_openbox "$out"
x_session_compositor
x_session_tray

shot() { import -window root "$out/shot-$1.png"; }
fail() { echo "guide_run: $*" >&2; status=1; }
. "$(dirname "$0")/../../support/x_windows.sh"
# The geometry "x y width height" of window `id`.
geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}
# The palette's window geometry as "x y width height", as it logged it when it opened.
palette_frame() {
  sed -n 's/.*palette: \([0-9-]*\), \([0-9-]*\), \([0-9]*\)×\([0-9]*\).*/\1 \2 \3 \4/p' "$log" | tail -1
}

"$program" >"$out/stdout.log" 2>&1 &
app=$!
status=0
wait_for " piante caricate (" 240 || status=1
wait_for "Latifoglia del Nord 1: finestra" 120 || status=1
tray="$(x_session_wait_tray_icon 120)" || fail "no tray icon"
plant_drawn 240 || status=1

# The menu's "Guida", the fourth row: the index, at the top.
if [ "$status" -eq 0 ]; then
  menu_choose 4 "pannello: Guida" 1-menu || status=1
  panel="$(panel_ready "Guida")" || status=1
fi
if [ "$status" -eq 0 ]; then
  drawn "$panel" 60 || status=1
  shot 2-index
  grep -q "guida: capitolo" "$log" && fail "the index logged a chapter"
  # The first chapter's line, the first of the text: 20 points in from the card's left, 48 down.
  read -r wx wy _ _ <<<"$(geometry "$panel")"
  before="$(picture "$panel")"
  xdotool mousemove $((wx + 20 + 40)) $((wy + 48 + 9)) click 1
  wait_for "guida: capitolo 1" 60 || status=1
  picture_changes "$panel" "$before" 60 || fail "the chapter page was never drawn"
  settled "$panel" 60 || status=1
  shot 3-chapter-1
  xdotool key Escape
  gone "$panel" 60 || fail "Escape left the guide open"
fi

# In the garden: the Water tool's hover tip, and its "Guida ›".
if [ "$status" -eq 0 ]; then
  xdotool mousemove $tray click 1
  wait_garden_front 60 || status=1
  wait_for "palette: " 60 || status=1
  read -r px py _ _ <<<"$(palette_frame)"
  [ -n "${px:-}" ] || fail "no palette window"
fi
if [ "$status" -eq 0 ]; then
  windows="$(program_windows)"
  # The Water button, the bar's third: 44 points a button, 9 more after the group of the end button.
  xdotool mousemove $((px + 30)) $((py + 10 + 44 * 2 + 9 + 20))
  sleep 0.1
  xdotool mousemove $((px + 32)) $((py + 10 + 44 * 2 + 9 + 22))
  tip=""
  for _ in $(seq 300); do
    tip="$(comm -13 <(echo "$windows") <(program_windows) | tail -1)"
    [ -n "$tip" ] && break
    sleep 0.2
  done
  [ -n "$tip" ] || fail "no hover tip"
fi
if [ "$status" -eq 0 ]; then
  drawn "$tip" 60 || status=1
  shot 4-hover-tip
  read -r tx ty tw th <<<"$(geometry "$tip")"
  echo "tip at $tx $ty, $tw x $th" >"$out/tip.txt"
  # The link stands 9 points in from the tip's lower left corner; the pointer crosses to it.
  xdotool mousemove $((tx + tw / 2)) $((ty + th / 2))
  sleep 0.1
  xdotool mousemove $((tx + 24)) $((ty + th - 17)) click 1
  wait_for "guida: capitolo 3 (attrezzi-acqua)" 60 || status=1
  panel="$(window_named "Guida" 60)" || status=1
fi
if [ "$status" -eq 0 ]; then
  drawn "$panel" 60 || status=1
  shot 5-guide-at-water
  grep -q "guida alla sezione attrezzi-acqua" "$log" || fail "the tip did not ask for its section"
  xdotool key Escape
  gone "$panel" 60 || fail "Escape left the guide open"
fi

# The palette's guide button, the sixteenth, below five groups: the index again.
if [ "$status" -eq 0 ]; then
  xdotool mousemove $((px + 32)) $((py + 10 + 44 * 15 + 9 * 5 + 20)) click 1
  wait_count "pannello: Guida" 3 60 || status=1
  panel="$(window_named "Guida" 60)" || status=1
fi
if [ "$status" -eq 0 ]; then
  drawn "$panel" 60 || status=1
  shot 6-index-from-palette
  [ "$(grep -c "guida: capitolo" "$log")" -eq 2 ] || fail "the palette's guide opened a chapter"
fi
kill -TERM "$app" 2>/dev/null || true
wait "$app" || true
app=""
[ -f "$log" ] && cp "$log" "$out/verdany.log"
[ "$status" -eq 0 ] || { tail -40 "$out/stdout.log" >&2; }
exit "$status"
