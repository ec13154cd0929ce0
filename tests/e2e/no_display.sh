#!/usr/bin/env bash
# With no screen to show the game on, the program must say so in one line and end at once with a
# failure code, whether no display is named at all or the named one cannot be opened.
#   no_display.sh GAME
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 GAME" >&2; exit 2; }
GAME=$(realpath "$1")
work=$(mktemp -d /tmp/hotarubi-nodisplay.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
cp "$GAME" "$work/hotarubi"

passed=0
failed=0
# name | environment given to the program (besides no SDL_VIDEODRIVER and no WAYLAND_DISPLAY)
cases=(
  "no DISPLAY|"
  "a DISPLAY that does not exist|DISPLAY=:4093"
)
for c in "${cases[@]}"; do
  name=${c%%|*}
  extra=${c#*|}
  start=$(date +%s%3N)
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" \
     XDG_CONFIG_HOME="$work/config" ALSOFT_DRIVERS=null $extra timeout -s KILL 10 ./hotarubi) >"$work/out" 2>&1
  code=$?
  ms=$(( $(date +%s%3N) - start ))
  lines=$(grep -c . "$work/out")
  problem=""
  [ $code -ne 0 ] || problem="it exited with 0"
  [ $code -ne 137 ] || problem="it was still running after 10 s"
  [ "$lines" -eq 1 ] || problem="${problem:+$problem; }it printed $lines lines"
  [ $ms -le 1000 ] || problem="${problem:+$problem; }it took $ms ms"
  [ -e "$work/Score.dat" ] || [ -e "$work/startup.ini" ] && problem="${problem:+$problem; }it wrote a file"
  if [ -z "$problem" ]; then
    passed=$((passed + 1))
    echo "ok: $name: exit code $code after $ms ms: $(cat "$work/out")"
  else
    failed=$((failed + 1))
    echo "FAIL: $name: $problem; its output:"
    cat "$work/out"
  fi
done
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
