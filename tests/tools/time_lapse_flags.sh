#!/usr/bin/env bash
# Each flag value that is no number, is not finite or lies outside what a film can be made of is refused
# with the usage (exit 2) naming the flag, before any plant is read: a film of 1e12 seconds would run for
# ever, a zoom of nan writes an empty film, and 0 days a second asks for a quarter of a million frames.
#
#     time_lapse_flags.sh <verdany_time_lapse>
set -uo pipefail
tool="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
failed=0
# name | flag | value
while IFS='|' read -r name flag value; do
  [ -z "$name" ] && continue
  timeout 60 "$tool" "$out/texture" "$out/pianta" "$out/film.mp4" "$flag" "$value" >"$out/stdout" 2>"$out/stderr"
  status=$?
  if [ "$status" -ne 2 ] || ! grep -q -- "$flag" "$out/stderr"; then
    echo "time_lapse_flags: $name ($flag $value): exit $status, expected 2 and the flag named" >&2
    cat "$out/stderr" >&2
    failed=1
  fi
done <<'ROWS'
a length of a trillion seconds|--seconds|1e12
an endless length|--seconds|inf
a length that is no number|--seconds|nan
no length at all|--seconds|0
a length with letters after it|--seconds|12s
a zoom that is no number|--zoom|nan
a zoom of nothing|--zoom|0
a zoom past any screen|--zoom|1e9
no days a second|--days-per-second|0
days a second below zero|--days-per-second|-1
no frames a second|--fps|0
a fraction of a frame a second|--fps|2.5
an endless hold at the end|--hold-end|inf
a negative first day|--from|-3
an angle that is no number|--side|nan
more icons than there are|--icons|13
a size of nothing|--size|0x0
a size past any encoder|--size|100000x100000
ROWS
exit "$failed"
