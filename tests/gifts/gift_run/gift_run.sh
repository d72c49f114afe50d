#!/usr/bin/env bash
# A real run of a gift between two users: the gift service on loopback over TLS (a throw-away CA made
# here, handed to the client through the "giftCA" setting) with its mail in a spool folder, and two
# sandbox homes, A and B, each with its own Verdany under its own Xvfb, Openbox, compositor and tray, and
# its own desktop entry for "verdany:" links. Both sign in from the gift panel of a plant card, opening
# the link of their mail with xdg-open; A gives its grown plant to B's address with a message, and the
# plant flies off A's desktop; B opens the gift link of its mail with xdg-open, and the plant lands on
# B's desktop with the note that carries A's message, its history files byte for byte those of the
# package A sent. Last, a copy of A's store taken before the send starts and closes the given plant in
# its copies check. Passes when each step did what it should. Screenshots (shot-*.png), the logs and the
# mails stay in the output folder.
#
#     gift_run.sh <verdany> <verdany_grown_plant> <verdany-gift-service> <output folder>
set -euo pipefail
program="$1"
grow="$2"
service="$3"
out="$4"
run_name=gift_run
for tool in Xvfb openbox xcompmgr trayer xdotool xwininfo import identify openssl xdg-open xdg-mime unzip cmp; do
  command -v "$tool" >/dev/null || { echo "gift_run: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
mkdir -p "$out"
rm -rf "$out"/shot-*.png "$out"/*.log "$out"/*.eml "$out"/*.txt "$out/package"

. "$(dirname "$0")/../../support/x_session.sh"

# The users' homes, displays, programs and addresses, by user.
declare -A homes displays apps address
address[a]="anna@example.com"
address[b]="bruno@example.com"
work="$(mktemp -d)"
service_pid=""
cleanup() {
  local who
  for who in "${!apps[@]}"; do [ -n "${apps[$who]}" ] && kill "${apps[$who]}" 2>/dev/null || true; done
  app=""
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  x_session_cleanup
  # Every process of the run has ended before its folders go.
  wait 2>/dev/null || true
  for who in "${!homes[@]}"; do rm -rf "${homes[$who]}"; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "gift_run: $*" >&2; status=1; }

# The service, with its own CA and a certificate for localhost and 127.0.0.1.
mkdir -p "$work/tls"
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n' \
  >"$work/tls/server.ext"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$work/tls/ca.key" \
  -out "$work/tls/ca.pem" -days 2 -subj "/CN=Verdany gift run CA" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign" >/dev/null 2>&1
openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$work/tls/server.key" \
  -out "$work/tls/server.csr" -subj "/CN=localhost" >/dev/null 2>&1
openssl x509 -req -in "$work/tls/server.csr" -CA "$work/tls/ca.pem" -CAkey "$work/tls/ca.key" -CAcreateserial \
  -out "$work/tls/server.pem" -days 2 -extfile "$work/tls/server.ext" >/dev/null 2>&1
spool="$work/posta"
cat >"$work/service.json" <<JSON
{"listen": "127.0.0.1", "port": 0, "certificate": "$work/tls/server.pem", "private_key": "$work/tls/server.key",
 "data": "$work/service", "mail": "spool", "spool": "$spool", "from": "regali@localhost.localdomain"}
JSON
"$service" --config "$work/service.json" >"$out/service.log" 2>&1 &
service_pid=$!
port=""
for _ in $(seq 600); do
  port="$(sed -n 's/.*in ascolto sulla porta \([0-9]*\).*/\1/p' "$out/service.log" | head -1)"
  [ -n "$port" ] && break
  kill -0 "$service_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$port" ] || { cat "$out/service.log" >&2; echo "gift_run: the gift service gave no port" >&2; exit 1; }

# Makes the environment that of user `who`: its home and XDG folders, its display, its log and program.
as_user() {
  who="$1"
  home="${homes[$who]}"
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
  export XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$home/run"
  export DISPLAY="${displays[$who]:-}"
  log="$XDG_STATE_HOME/Verdany/verdany.log"
  app="${apps[$who]:-}"
}

# A new sandbox home for `who`, set to talk to the service, with the user's desktop entry that makes the
# program the handler of "verdany:" links there, as scripts/run installs it.
new_home() {
  x_session_home
  homes[$1]="$home"
  as_user "$1"
  export LANG=C.UTF-8 MESA_SHADER_CACHE_DISABLE=true
  mkdir -p "$XDG_DATA_HOME/Verdany" "$XDG_DATA_HOME/applications"
  # Natural speed, so that no cycle runs meanwhile; the desktop icons are not read.
  printf '{"speed": 6, "lastRunning": 6, "luceIconeFinder": false, "giftService": "https://localhost:%s",
 "giftCA": "%s"}\n' "$port" "$work/tls/ca.pem" >"$XDG_CONFIG_HOME/Verdany/impostazioni.json"
  cat >"$XDG_DATA_HOME/applications/verdany.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Verdany
Exec=$program %u
Terminal=false
MimeType=x-scheme-handler/verdany;
ENTRY
  xdg-mime default verdany.desktop x-scheme-handler/verdany
}

# A display of its own for `who`, with Openbox, the compositor and the tray.
new_display() {
  x_session_display
  displays[$1]="$DISPLAY"
  mkdir -p "$out/$1"
  x_session_openbox "$out/$1"
  x_session_compositor
  x_session_tray
}

shot() { import -window root "$out/shot-$1.png"; }

# Starts the current user's Verdany, its output in stdout-<name>.log (the user's by default), and waits
# for its plants, its first window and its tray icon.
start_app() {
  "$program" >"$out/stdout-${1:-$who}.log" 2>&1 &
  app=$!
  apps[$who]=$app
  wait_for " piante caricate (" 240 || return 1
  wait_for ": finestra" 240 || return 1
  tray="$(x_session_wait_tray_icon 120)" || return 1
}

# Quits the current user's Verdany through SIGTERM and waits for it to end.
quit_app() {
  kill -TERM "$app" 2>/dev/null || true
  wait "$app" || true
  apps[$who]=""
  app=""
}

# The newest mail in the spool to `to` that holds a link starting with `prefix`; its link, waiting for it
# at most `seconds`. The mail goes to the output folder.
mail_link() {
  local mail link
  for _ in $(seq $(($3 * 10))); do
    mail="$(grep -l -F "To: <$1>" "$spool"/*.eml 2>/dev/null | sort | xargs -r grep -l -F "$2" | tail -1 || true)"
    if [ -n "$mail" ]; then
      link="$(grep -o -- "$2[A-Za-z0-9_-]*" "$mail" | head -1)"
      cp "$mail" "$out/mail-$who-$(basename "$mail")"
      echo "$link"
      return 0
    fi
    sleep 0.1
  done
  echo "gift_run: no mail to $1 with $2" >&2
  return 1
}

# Opens the garden from the tray icon and waits for its palette; its frame goes in px, py, pw, ph.
open_garden() {
  xdotool mousemove $tray click 1
  wait_garden_front 120 || return 1
  wait_for "palette: " 60 || return 1
  read -r px py pw ph <<<"$(sed -n 's/.*palette: \([0-9-]*\), \([0-9-]*\), \([0-9]*\)×\([0-9]*\).*/\1 \2 \3 \4/p' "$log" | tail -1)"
  [ -n "${ph:-}" ] || { echo "gift_run: no palette frame" >&2; return 1; }
}

# Closes the gift panel with Escape, which it hears while it has the keyboard, then ends the garden with
# the palette's end button (the bar's first), until the log says the garden ended.
end_garden() {
  # The panel gets the keyboard back a while after the bubble's button took the click.
  if x_session_until 30 panel_active; then
    xdotool key Escape
    x_session_until 60 garden_active || true
  fi
  for _ in 1 2 3; do
    xdotool mousemove $((px + 32)) $((py + 30)) click 1
    wait_for "giardinaggio: fine" 30 && return 0
  done
  return 1
}
garden_active() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = Verdany ]; }

# Presses the gift button of the first card (72 points into the palette, then 98 + 11 into the card, 17
# below the top) until the gift panel says it opened, and waits until the panel has the keyboard.
open_gift_panel() {
  local before
  before="$(grep -c -- "pannello: Regala una pianta" "$log" || true)"
  for _ in 1 2 3 4 5; do
    xdotool mousemove $((px + 72 + 98 + 11)) $((py + 17))
    xdotool mousemove $((px + 72 + 98 + 11)) $((py + 17)) click 1
    wait_count "pannello: Regala una pianta" $((before + 1)) 20 && break
  done
  wait_count "pannello: Regala una pianta" $((before + 1)) 1 || return 1
  x_session_until 60 panel_active || { echo "gift_run: the gift panel never had the keyboard" >&2; return 1; }
}
panel_active() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "Regala una pianta" ]; }

# Presses the first button of the last bubble titled `title`, found where the log says the button is.
press_bubble() {
  local line rx ry window wx wy
  line="$(grep -F "fumetto: $1 (" "$log" | tail -1)"
  read -r rx ry <<<"$(sed -n 's/.* a \([0-9]*\), \([0-9]*\) nella finestra)$/\1 \2/p' <<<"$line")"
  [ -n "${ry:-}" ] || { echo "gift_run: no bubble \"$1\"" >&2; return 1; }
  x_session_wait_window "$1" 60 || return 1
  window="$(xdotool search --onlyvisible --name "^$1\$" | tail -1)"
  wx="$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')"
  wy="$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')"
  xdotool mousemove $((wx + rx)) $((wy + ry)) click 1
}

# Whether the screen shows more than the desktop's colour where the gift's pot stands: it lands with its
# base at 960, 170 points (y up), under the note.
gift_drawn() {
  local colours
  colours="$(timeout 60 import -window root -crop 240x160+840+760 +repage png:- 2>/dev/null | identify -format %k - 2>/dev/null)"
  [ "${colours:-0}" -gt 8 ]
}

# Signs the current user in from the gift panel of its first card: the address, the mail, its link
# opened with xdg-open, the note that says it is done and the panel turned into the gift form.
sign_in() {
  open_garden || return 1
  open_gift_panel || return 1
  xdotool type --delay 20 "${address[$who]}"
  xdotool key Return
  wait_for "regali: accesso chiesto, risposta 200" 120 || return 1
  shot "$1-sign-in"
  local link
  link="$(mail_link "${address[$who]}" "verdany://account?t=" 60)" || return 1
  timeout 240 xdg-open "$link" >>"$out/xdg-open-$who.log" 2>&1 || { echo "gift_run: xdg-open failed" >&2; return 1; }
  wait_for "regali: accesso fatto, credenziale conservata" 240 || return 1
  wait_for "fumetto: Accesso fatto" 60 || return 1
  x_session_wait_window "Accesso fatto" 60 || return 1
  # The sign-in form that asked for the link opens anew as the gift form.
  wait_count "pannello: Regala una pianta" 2 60 || return 1
  x_session_until 60 panel_active || { echo "gift_run: the gift form never had the keyboard" >&2; return 1; }
  shot "$2-signed-in"
  press_bubble "Accesso fatto" || return 1
  [ -f "$XDG_CONFIG_HOME/Verdany/regali.credenziale" ] || { echo "gift_run: no credential kept" >&2; return 1; }
  if grep -q -F "$(cat "$XDG_CONFIG_HOME/Verdany/regali.credenziale")" "$log" "$XDG_CONFIG_HOME/Verdany/impostazioni.json"; then
    echo "gift_run: the credential is in the log or the settings" >&2
    return 1
  fi
}

status=0

# A with a grown broadleaf, B with a young one of its own.
new_home a
"$grow" "$XDG_DATA_HOME/Verdany" latifoglia 200 0 1 700 >/dev/null
new_display a
new_home b
"$grow" "$XDG_DATA_HOME/Verdany" latifoglia 40 0 1 300 >/dev/null
new_display b

as_user a
start_app || status=1
as_user b
[ "$status" -ne 0 ] || start_app || status=1

# Both sign in; B first ends its garden again.
if [ "$status" -eq 0 ]; then
  as_user a
  sign_in 01-a 02-a || status=1
fi
if [ "$status" -eq 0 ]; then
  as_user b
  sign_in 03-b 04-b || status=1
  end_garden || status=1
fi

# The copy of A's store and settings, credential and all, as another computer of A's would hold them.
if [ "$status" -eq 0 ]; then
  as_user a
  mkdir -p "$work/copy-of-a"
  cp -a "$XDG_DATA_HOME/Verdany" "$work/copy-of-a/data"
  cp -a "$XDG_CONFIG_HOME/Verdany" "$work/copy-of-a/config"
  rm -f "$work/copy-of-a/data/.aperta"
  uid="$(sed -n 's/.*"id": *"\([^"]*\)".*/\1/p' "$XDG_DATA_HOME/Verdany"/*/pianta.json | head -1)"
  [ -n "$uid" ] || fail "no plant id in A's store"
fi

# A gives the plant to B with a message; the plant flies off.
message="Cresci bene da Bruno! Annaffiala il lunedì."
if [ "$status" -eq 0 ]; then
  as_user a
  open_gift_panel || status=1
fi
if [ "$status" -eq 0 ]; then
  xdotool type --delay 20 "${address[b]}"
  xdotool key Tab
  xdotool type --delay 20 "$message"
  xdotool key shift+Tab
  shot 05-a-gift-form
  xdotool key Return
  wait_for "regalata: vola via" 240 || status=1
  # The flight lasts about a second: as many pictures of it as the machine takes.
  for k in 1 2 3 4; do shot "06-a-flying-$k"; done
  wait_for "regalo di $uid: risposta 200" 1 || status=1
  code="$(ls "$work/service/pacchetti" 2>/dev/null | sed -n 's/\.zip$//p' | head -1)"
  [ -n "$code" ] || fail "no package on the service"
  [ -z "$code" ] || { mkdir -p "$out/package"; unzip -q "$work/service/pacchetti/$code.zip" -d "$out/package"; }
  x_session_until 60 test ! -e "$XDG_DATA_HOME/Verdany/$uid" || fail "A's plant folder is still there"
  shot 07-a-after
fi

# B opens the gift link of its mail; the plant comes with its history and A's message.
if [ "$status" -eq 0 ]; then
  as_user b
  link="$(mail_link "${address[b]}" "verdany://gift?c=" 60)" || status=1
fi
if [ "$status" -eq 0 ]; then
  timeout 240 xdg-open "$link" >>"$out/xdg-open-$who.log" 2>&1 || fail "xdg-open of the gift link failed"
  wait_for "regalo regalo: pianta $uid" 240 || status=1
  wait_for "ritiro confermato al servizio 200" 120 || status=1
  wait_for "fumetto: Hai ricevuto una pianta in regalo da ${address[a]}" 120 || status=1
  x_session_wait_window "Hai ricevuto una pianta in regalo da ${address[a]}" 60 || status=1
  gift_name="$(sed -n "s/.*regalo regalo: pianta $uid (\(.*\)) sulla Scrivania.*/\1/p" "$log" | tail -1)"
  wait_for "$gift_name: finestra" 120 || status=1
  x_session_until 120 gift_drawn || fail "the gift was never drawn on B's desktop"
  shot 08-b-received
  grep -q "sulla Scrivania" "$log" || fail "the gift did not land on B's desktop"
  folder="$XDG_DATA_HOME/Verdany/$uid"
  [ -d "$folder" ] || fail "no plant folder $uid in B's store"
  sent="$(find "$out/package" -mindepth 2 -type f ! -name pianta.json ! -name regalo.png ! -name miniatura.png | sort)"
  [ -n "$sent" ] || fail "the package holds no history"
  for file in $sent; do
    name="${file#"$out/package/"*/}"
    cmp "$file" "$folder/$name" || fail "$name differs between the package and B's store"
  done
  echo "$sent" | sed "s|^$out/package/||" >"$out/history-files.txt"
  # What A's store held before the send came along unchanged, the send's own record after it.
  for file in $(cd "$work/copy-of-a/data/$uid" && find storia -type f | sort); do
    cmp "$work/copy-of-a/data/$uid/$file" "$folder/$file" || fail "$file of A's store differs in B's"
  done
  grep -q -F "$message" "$log" && fail "the message reached B's log"
fi

# A ends; the copy of A's store starts in A's place and closes the plant in its copies check.
if [ "$status" -eq 0 ]; then
  as_user a
  quit_app
  cp "$log" "$out/verdany-a.log"
  rm -rf "$XDG_DATA_HOME/Verdany" "$XDG_CONFIG_HOME/Verdany"
  cp -a "$work/copy-of-a/data" "$XDG_DATA_HOME/Verdany"
  cp -a "$work/copy-of-a/config" "$XDG_CONFIG_HOME/Verdany"
  start_app a-copy || status=1
fi
if [ "$status" -eq 0 ]; then
  wait_for "pianta $uid (.*) chiusa: regalata, vive in un altro giardino; cartella in chiuse/$uid" 240 || status=1
  wait_for "fumetto: Una pianta è in un altro giardino" 60 || status=1
  x_session_wait_window "Una pianta è in un altro giardino" 60 || status=1
  shot 09-a-copy-closed
  [ -d "$XDG_DATA_HOME/Verdany/chiuse/$uid" ] || fail "the copy's plant is not in chiuse"
  [ ! -e "$XDG_DATA_HOME/Verdany/$uid" ] || fail "the copy's plant folder is still in the store"
fi

for user in a b; do
  as_user "$user"
  [ -f "$log" ] && cp "$log" "$out/verdany-$user$([ "$user" = a ] && echo -copy).log"
done
[ "$status" -eq 0 ] || { for f in "$out"/stdout-*.log; do echo "== $f" >&2; tail -30 "$f" >&2; done; }
exit "$status"
