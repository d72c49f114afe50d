#!/usr/bin/env bash
# Checks that every library under <root>/src includes only the rooms it may: the rooms stack in the
# order of the table below, each may include the ones it names and itself, and the lower floors keep
# out the toolkit. Prints every include that breaks a rule and fails when there is one.
set -euo pipefail
root="${1:?usage: check_includes.sh <source root>}"

# The room of a file under src/, into $room: its folder, except that the platform folder holds three
# libraries. (A variable, not output, so that no subshell is forked per include.)
room_of() {
  local path="$1" name
  room="${path%%/*}"
  name="${path##*/}"
  if [ "$room" = platform ]; then
    case "$name" in
      gpu_*) room=gpu ;;
      bitmap_context.* | color_blend.* | gaussian_blur.* | grey_mask.*) room=drawing ;;
    esac
  fi
}

# What each room may include besides itself.
declare -A allowed=(
  [base]=""
  [core]="base"
  [store]="base core"
  [drawing]="base"
  [pots]="base core drawing"
  [gpu]="base"
  [platform]="base drawing gpu"
  [render]="base core pots drawing gpu"
  [timelapse]="base core store pots drawing gpu render"
  [desktop]="base core store pots drawing gpu platform render timelapse"
  [panels]="base core store pots drawing gpu platform render timelapse desktop"
  [garden]="base core store pots drawing gpu platform render timelapse desktop panels"
  [palette]="base core store pots drawing gpu platform render timelapse desktop panels garden"
  [guide]="base core store pots drawing gpu platform render timelapse desktop panels garden palette"
  [timelapse-panel]="base core store pots drawing gpu platform render timelapse desktop panels garden palette guide"
  [gifts]="base core store pots drawing gpu platform render timelapse desktop panels garden palette guide timelapse-panel"
  [diagnostics]="base core store pots drawing gpu platform render timelapse desktop panels garden palette guide timelapse-panel gifts"
  [app]="base core store pots drawing gpu platform render timelapse desktop panels garden palette guide timelapse-panel gifts diagnostics"
)
# System headers a room keeps out: the lower floors never see Qt; the renderers never the widgets or D-Bus.
declare -A forbidden=(
  [base]="^<Q ^<nlohmann/"
  [core]="^<Q"
  [store]="^<Q"
  [gpu]="^<QtWidgets ^<QWidget ^<QDBus ^<QtDBus"
  [drawing]="^<QtWidgets ^<QWidget ^<QDBus ^<QtDBus"
  [render]="^<QtWidgets ^<QWidget ^<QApplication ^<QDBus ^<QtDBus"
)

faults=0
include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*(.*)$'
# One grep over the whole tree: "path:line" for every include.
while IFS= read -r hit; do
  file="${hit%%:*}"
  line="${hit#*:}"
  relative="${file#"$root"/src/}"
  room_of "$relative"
  own="$room"
  if [ -z "${allowed[$own]+set}" ]; then
    echo "$relative: the folder $own is not a room of the house" >&2
    faults=$((faults + 1))
    continue
  fi
  [[ "$line" =~ $include_line ]] || continue
  header="${BASH_REMATCH[1]}"
  if [[ "$header" == \"* ]]; then
    target="${header#\"}"
    target="${target%%\"*}"
    [[ "$target" == */* ]] || continue
    room_of "$target"
    [ "$room" = "$own" ] && continue
    if [[ " ${allowed[$own]} " != *" $room "* ]]; then
      echo "$relative: $own includes $target from $room" >&2
      faults=$((faults + 1))
    fi
  else
    for pattern in ${forbidden[$own]:-}; do
      if [[ "$header" =~ $pattern ]]; then
        echo "$relative: $own includes $header" >&2
        faults=$((faults + 1))
      fi
    done
  fi
done < <(grep -rE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' "$root/src" | sort)

if [ "$faults" -gt 0 ]; then
  echo "$faults includes break the order of the rooms" >&2
  exit 1
fi
echo "every room includes only the rooms below it"
