#!/usr/bin/env bash
# A real run of the utility panels under Xvfb with Openbox and a tray, on a sandbox home, in Italian at
# first: the tray menu opens About, Credits and Settings; opening at login is turned on (the autostart
# entry appears) and off again through its question (the entry goes); "Esporta registro" leaves the
# support archive in Downloads with its eight-line summary; English is chosen, and the copy that comes
# back shows its menu in English; last, all data is erased, and a listing of the home before and after
# shows that only the store, the settings, the cache and the log folder went. Passes when each step did
# what it should. Screenshots (shot-*.png), listings, the summary and the logs stay in the output folder.
#
#     panels_run.sh <verdany> <verdany_grown_plant> <output folder>
set -euo pipefail
program="$1"
grow="$2"
out="$3"
for tool in Xvfb openbox xcompmgr trayer xdotool xwininfo import unzip; do
  command -v "$tool" >/dev/null || { echo "panels_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -f "$out"/shot-*.png "$out"/*.log "$out"/*.txt

. "$(dirname "$0")/../../support/x_session.sh"
x_session_home
# Italian to begin with, whatever the machine's language; no shader cache of Mesa's under the home.
export LANGUAGE=it LANG=C.UTF-8 MESA_SHADER_CACHE_DISABLE=true
store="$XDG_DATA_HOME/Verdany"
mkdir -p "$store" "$HOME/.cache/Verdany" "$HOME/Documenti"
echo "una cosa dell'utente" >"$HOME/Documenti/lettera.txt"
echo "cache" >"$HOME/.cache/Verdany/prova"
# Natural speed, so that no cycle runs meanwhile; the desktop icons are not read.
printf '{"speed": 6, "lastRunning": 6, "luceIconeFinder": false}\n' >"$XDG_CONFIG_HOME/Verdany/impostazioni.json"
"$grow" "$store" latifoglia 120 0 1 700 >/dev/null
log="$XDG_STATE_HOME/Verdany/verdany.log"
entry="$XDG_CONFIG_HOME/autostart/verdany.desktop"

x_session_display
x_session_openbox "$out"
x_session_compositor
x_session_tray

shot() { import -window root "$out/shot-$1.png"; }
fail() { echo "panels_run: $*" >&2; status=1; }
. "$(dirname "$0")/../../support/x_windows.sh"
# Opens the settings from the menu and moves the keyboard `n` controls on from the first, each move
# seen as the focus ring's; the settings' window goes in $panel.
settings_at() {
  menu_choose 3 "pannello: $settings_title" || return 1
  panel="$(panel_ready "$settings_title")" || return 1
  for ((k = 0; k < $1; k++)); do
    press_seen "$panel" Tab 60 || { echo "panels_run: Tab went unseen in the settings" >&2; return 1; }
  done
}
# The home as a sorted list of paths, without the runtime folder whose socket goes with any quit.
listing() { (cd "$HOME" && find . -mindepth 1 -not -path './run*' | sort); }

"$program" >"$out/stdout.log" 2>&1 &
app=$!
status=0
wait_for " piante caricate (" 240 || status=1
wait_for "Latifoglia del Nord 1: finestra" 120 || status=1
tray="$(x_session_wait_tray_icon 120)" || fail "no tray icon"
plant_drawn 240 || status=1
settings_title="Impostazioni"

# About, Credits and Settings from the tray menu, in Italian.
if [ "$status" -eq 0 ]; then
  menu_choose 1 "pannello: Informazioni su Verdany" 1-menu-italian || status=1
  panel_ready "Informazioni su Verdany" >/dev/null || status=1
  shot 2-about
fi
if [ "$status" -eq 0 ]; then
  menu_choose 6 "pannello: Crediti" || status=1
  panel_ready "Crediti" >/dev/null || status=1
  shot 3-credits
fi
if [ "$status" -eq 0 ]; then
  settings_at 0 || status=1
  shot 4-settings
fi

# Opening at login: on writes the entry; off asks first, and its yes removes the entry.
if [ "$status" -eq 0 ]; then
  xdotool key space
  wait_for "avvio al login: acceso" 120 || status=1
  [ -f "$entry" ] || fail "no autostart entry after the switch was turned on"
  cp "$entry" "$out/autostart-entry.txt" 2>/dev/null || true
  settled "$panel" 60 || status=1
  shot 5-login-on
  xdotool key space
  wait_for "domanda: Non aprire Verdany all'accesso?" 120 || status=1
  settled "$(window_named "Non aprire Verdany all'accesso?" 60)" 60 || status=1
  shot 6-login-question
  answer_ok || status=1
  wait_for "avvio al login: spento" 120 || status=1
  [ ! -e "$entry" ] || fail "the autostart entry is still there after the switch was turned off"
  settled "$panel" 60 || status=1
  shot 7-login-off
fi

# The log export: the archive in Downloads, with the eight lines of its summary.
if [ "$status" -eq 0 ]; then
  settings_at 4 || status=1
  xdotool key space
  wait_for "registro esportato: Verdany-registro-" 120 || status=1
  # The folder opens in whatever file manager the machine has, which shows a window named after it.
  wait_for "mostra Verdany-registro-" 60 || status=1
  window_named Downloads 60 >/dev/null || true
  settled root 60 || status=1
  shot 8-exported
  archive="$(ls "$HOME/Downloads"/Verdany-registro-*.zip 2>/dev/null | head -1)"
  if [ -z "$archive" ]; then
    fail "no archive in Downloads"
  else
    unzip -l "$archive" >"$out/archive-listing.txt"
    unzip -p "$archive" "*/informazioni.txt" >"$out/informazioni.txt"
    lines="$(awk 'END { print NR }' "$out/informazioni.txt")"
    [ "$lines" -eq 8 ] || fail "the summary has $lines lines, not 8"
    grep -q "/piante/indice.json" "$out/archive-listing.txt" || fail "the archive holds no plant index"
    grep -q "/verdany.log" "$out/archive-listing.txt" || fail "the archive holds no log"
  fi
fi

# English: the copy quits, comes back in English and shows its menu so.
if [ "$status" -eq 0 ]; then
  settings_at 3 || status=1
  xdotool key End
  wait_for "domanda: Riaprire Verdany in English?" 120 || status=1
  settled "$(window_named "Riaprire Verdany in English?" 60)" 60 || status=1
  shot 9-language-question
  answer_ok || status=1
  wait "$app" || true
  wait_for "Verdany si riapre: processo " 120 || status=1
  app="$(sed -n 's/.*Verdany si riapre: processo \([0-9]*\).*/\1/p' "$log" | tail -1)"
  [ -n "$app" ] || fail "no new copy"
fi
if [ "$status" -eq 0 ]; then
  wait_count " piante caricate (" 2 240 || status=1
  wait_count ": finestra " 2 120 || status=1
  tray="$(x_session_wait_tray_icon 120)" || fail "no tray icon in English"
  plant_drawn 240 || status=1
  settings_title="Settings"
fi
if [ "$status" -eq 0 ]; then
  menu="$(open_menu)" || status=1
  shot 10-menu-english
  xdotool key Escape
  gone "$menu" 60 || true
fi

# All data erased: only the application's folders go.
if [ "$status" -eq 0 ]; then
  listing >"$out/home-before.txt"
  settings_at 5 || status=1
  shot 11-settings-english
  xdotool key space
  wait_for "domanda: Delete All of Verdany's Data?" 120 || status=1
  settled "$(window_named "Delete All of Verdany's Data?" 60)" 60 || status=1
  shot 12-erase-question
  cp "$log" "$out/verdany.log"
  answer_ok || status=1
  for _ in $(seq 600); do kill -0 "$app" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$app" 2>/dev/null && fail "verdany did not quit after the erasure"
  app=""
  settled root 60 || status=1
  shot 13-after-erasure
  listing >"$out/home-after.txt"
  comm -23 "$out/home-before.txt" "$out/home-after.txt" >"$out/home-removed.txt"
  comm -13 "$out/home-before.txt" "$out/home-after.txt" >"$out/home-added.txt"
  [ ! -s "$out/home-added.txt" ] || fail "the erasure added to the home: $(cat "$out/home-added.txt")"
  for folder in ./.local/share/Verdany ./.config/Verdany ./.cache/Verdany ./.local/state/Verdany; do
    grep -qx "$folder" "$out/home-removed.txt" || fail "$folder was not removed"
  done
  if grep -v -e '^\./\.local/share/Verdany' -e '^\./\.config/Verdany' -e '^\./\.cache/Verdany' \
    -e '^\./\.local/state/Verdany' "$out/home-removed.txt" >"$out/home-removed-else.txt"; then
    fail "the erasure removed more: $(cat "$out/home-removed-else.txt")"
  fi
  grep -q "elimina tutti i dati: fatto" "$out/stdout.log" || fail "the erasure did not finish"
fi
[ -f "$log" ] && cp "$log" "$out/verdany.log"
[ "$status" -eq 0 ] || { tail -40 "$out/stdout.log" >&2; }
exit "$status"
