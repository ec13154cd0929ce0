#!/bin/bash
# The real program under Xvfb, measured as the player meets it:
#   start-up   from exec to the title's pixels on the screen, less the two-second start-up picture
#   idle CPU   user + system time of the whole process over 20 s while the menu waits, per thread too
#   memory     VmHWM (peak resident memory) once a level-5 match has ended in its result
# Usage: bench/e2e/measure_program.sh [BUILD_DIR] [DISPLAY_NUMBER] [--no-match]
# BUILD_DIR (default build) must hold hotarubi, Data/, Wave/ and bench/e2e/title_watch.
# Each run plays in a fresh program folder (with the welcome dialog turned off) that is removed after.
set -u

build=${1:-build}
display=${2:-91}
match=1
[ "${3:-}" = "--no-match" ] && match=0
build=$(cd "$build" && pwd) || exit 1
watch="$build/bench/e2e/title_watch"
for need in "$build/hotarubi" "$watch" "$build/Data" "$build/Wave"; do
  [ -e "$need" ] || { echo "missing $need" >&2; exit 1; }
done
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb and xdotool are needed" >&2; exit 1; }

folder=$(mktemp -d /tmp/hotarubi-measure.XXXXXX)
xvfb_pid=""
game_pid=""
finish() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$folder"
}
trap finish EXIT

export DISPLAY=":$display"
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}   # no sound card here: OpenAL Soft mixes into nothing
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -br -nolisten tcp >"$folder/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

fresh_folder() {
  rm -rf "$folder/program"
  mkdir -p "$folder/program"
  cp "$build/hotarubi" "$folder/program/"
  cp -r "$build/Data" "$build/Wave" "$folder/program/"
  printf 'NoWelcome' >"$folder/program/startup.ini"
}

stop_game() {
  if [ -n "$game_pid" ]; then
    kill "$game_pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$game_pid" 2>/dev/null
    game_pid=""
  fi
}

# Start-up: five runs, each in a fresh folder (a cold program folder, the file cache warm).
startups=()
for run in 1 2 3 4 5; do
  fresh_folder
  out=$("$watch" "$folder/program/hotarubi") || { echo "run $run: the title never showed" >&2; echo "$out" >&2; exit 1; }
  game_pid=$(awk '/^pid/ {print $2}' <<<"$out")
  splash=$(awk '/^splash_ms/ {print $2}' <<<"$out")
  title=$(awk '/^title_ms/ {print $2}' <<<"$out")
  echo "start-up run $run: start-up picture at $splash ms, title at $title ms, less the 2000 ms pause: $((title - 2000)) ms"
  startups+=($((title - 2000)))
  [ "$run" -lt 5 ] && stop_game
done
sorted=($(printf '%s\n' "${startups[@]}" | sort -n))
echo "start-up to title (median of 5, without the 2 s picture): ${sorted[2]} ms"

# Idle CPU at the menu: the last run's program, settled for 3 s, then 20 s of its CPU time.
ticks() { awk '{print $14 + $15}' "$1"; }
sleep 3
hz=$(getconf CLK_TCK)
declare -A before
for task in /proc/"$game_pid"/task/*; do before[$task]=$(ticks "$task/stat"); done
total0=$(ticks /proc/"$game_pid"/stat)
t0=$(date +%s%N)
sleep 20
total1=$(ticks /proc/"$game_pid"/stat)
t1=$(date +%s%N)
wall_ms=$(((t1 - t0) / 1000000))
awk -v t="$((total1 - total0))" -v hz="$hz" -v ms="$wall_ms" \
  'BEGIN { printf "idle CPU at the menu: %d ticks of 1/%d s in %d ms = %.2f%% of one core\n", t, hz, ms, 100 * t * 1000 / hz / ms }'
for task in "${!before[@]}"; do
  [ -r "$task/stat" ] || continue
  spent=$(($(ticks "$task/stat") - before[$task]))
  [ "$spent" -gt 0 ] && echo "  thread $(cat "$task/comm") (${task##*/}): $spent ticks"
done

# Peak memory of a level-5 match that the computer plays to the end.
if [ "$match" = 1 ]; then
  geometry=$(xwininfo -root -children | awk '/"hotarubi" "hotarubi"/ && /984x628/ {print $NF; exit}')
  IFS=+ read -r _ wx wy <<<"$geometry"
  [ -n "$wx" ] || { echo "the main window was not found" >&2; exit 1; }
  # Points of the 980 x 600 view, which stands at (2, 26) of the window.
  click() { xdotool mousemove $((wx + 2 + $1)) $((wy + 26 + $2)) click 1; sleep "$3"; }
  start=$(date +%s)
  click 241 250 1.5   # the first deck icon
  click 393 437 2.5   # はい
  click 607 300 2     # level 5
  click 344 199 1     # はい
  while [ ! -f "$folder/program/Score.dat" ] && [ $(($(date +%s) - start)) -lt 600 ]; do sleep 1; done
  [ -f "$folder/program/Score.dat" ] || { echo "the match did not end within 600 s" >&2; exit 1; }
  sleep 5   # the result screen's drawing
  echo "match: ended after $(($(date +%s) - start)) s; $(grep VmHWM /proc/"$game_pid"/status | tr -s ' \t' ' ')"
fi
stop_game
