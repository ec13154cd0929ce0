#!/usr/bin/env bash
# Closes the game's window in the middle of a level-5 match, COUNT times, each at its own moment
# after the match was started (a fixed list of delays from 0.2 to 20 s, the same on every run).
# Every process must be gone within 3.2 s of the close, with exit code 0, and a program built with
# ThreadSanitizer must write no report.
#
#   close_storm.sh GAME COUNT [BITMAPS]
#
# The closes run in up to E2E_LANES lanes at once (default: one per two processors, at most four),
# each with its own X screen and program folder. Exits 77 when Xvfb or xdotool is not installed.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

[ $# -ge 2 ] || { echo "usage: $0 GAME COUNT [BITMAPS]" >&2; exit 2; }
GAME=$(realpath "$1")
COUNT=$2
E2E_BITMAPS=$(realpath "${3:-$(dirname "$GAME")/generated/bitmaps}")
E2E_FAILURES="$(dirname "$GAME")/e2e-failures"
[ -x "$GAME" ] || { echo "FAIL: no program at $GAME" >&2; exit 1; }
[ -f "$E2E_BITMAPS/133.bmp" ] || { echo "FAIL: no generated bitmaps in $E2E_BITMAPS" >&2; exit 1; }
e2e_need_tools

lanes=${E2E_LANES:-$(( $(nproc) / 2 ))}
[ "$lanes" -ge 1 ] || lanes=1
[ "$lanes" -le 4 ] || lanes=4
[ "$lanes" -le "$COUNT" ] || lanes=$COUNT

ROOT=$(mktemp -d /tmp/hotarubi-storm.XXXXXX)
lane_pids=()
cleanup() {
  local p
  for p in "${lane_pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$ROOT"
}
trap cleanup EXIT
trap 'exit 1' TERM INT

# The delay of close I in milliseconds, 200 to 20000, from the C library generator seeded with 7.
delay_of() {
  local seed=7 i
  for ((i = 0; i <= $1; i++)); do
    seed=$(( (seed * 214013 + 2531011) % 4294967296 ))
  done
  echo $(( 200 + ((seed >> 16) & 0x7fff) * 19800 / 32767 ))
}

# Any process still running the program of DIR.
leftover_processes() {
  local p exe
  for p in /proc/[0-9]*; do
    exe=$(readlink "$p/exe" 2>/dev/null) || continue
    [ "$exe" = "$1/hotarubi" ] && echo "${p#/proc/}"
  done
}

# One lane: its own screen and folder, closes LANE, LANE + lanes, ...
run_lane() {
  local lane=$1 i delay start line reports
  E2E_WORK="$ROOT/lane$lane"
  mkdir -p "$E2E_WORK"
  local dir="$E2E_WORK/game" results="$ROOT/results$lane"
  : >"$results"
  e2e_start_display "$E2E_WORK" || { echo "FAIL lane $lane: no X screen" >>"$results"; return; }
  trap 'kill "$E2E_GAME_PID" 2>/dev/null; e2e_stop_display' EXIT
  trap 'exit 1' TERM INT
  e2e_fresh_folder "$GAME" "$dir"
  printf 'NoWelcome' >"$dir/startup.ini"
  for ((i = lane; i < COUNT; i += lanes)); do
    delay=$(delay_of "$i")
    rm -f "$dir"/tsan.* "$dir/game.log"
    e2e_launch "$dir"
    if ! e2e_wait_for 60 "title-$i" e2e_is_title || ! e2e_start_level5_match; then
      echo "FAIL close $i: the match did not start ($(tail -n 3 "$dir/game.log" | tr '\n' ' '))" >>"$results"
      kill "$E2E_GAME_PID" 2>/dev/null
      wait "$E2E_GAME_PID" 2>/dev/null
      continue
    fi
    start=$(e2e_now_ms)
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    e2e_running || { echo "FAIL close $i: the game ended by itself before the close" >>"$results"; continue; }
    e2e_shot
    local reading=no
    e2e_is_reading && reading=yes
    e2e_click_window 971 13
    line="close $i at $(( $(e2e_now_ms) - start )) ms after the start (reading: $reading)"
    if ! e2e_wait_exit 3200; then
      e2e_keep_shot "close-$i"
      echo "FAIL $line: still running after $E2E_EXIT_MS ms" >>"$results"
      kill -KILL "$E2E_GAME_PID" 2>/dev/null
      wait "$E2E_GAME_PID" 2>/dev/null
    elif [ -n "$(leftover_processes "$dir")" ]; then
      echo "FAIL $line: processes left: $(leftover_processes "$dir" | xargs)" >>"$results"
    elif ! reports=$(e2e_thread_reports "$dir" "tsan-close-$i"); then
      echo "FAIL $line: ThreadSanitizer reported $reports problems, in $E2E_FAILURES/tsan-close-$i.txt" >>"$results"
    elif [ "$E2E_EXIT_CODE" -ne 0 ]; then
      echo "FAIL $line: exit code $E2E_EXIT_CODE ($(tail -n 3 "$dir/game.log" | tr '\n' ' '))" >>"$results"
    else
      echo "ok $line: gone after $E2E_EXIT_MS ms" >>"$results"
    fi
  done
}

rm -f "$E2E_FAILURES"/tsan-close-*.txt "$E2E_FAILURES"/close-*.png
e2e_log "$COUNT closes of $GAME in $lanes lanes"
for ((l = 0; l < lanes; l++)); do
  run_lane "$l" &
  lane_pids+=($!)
done
for p in "${lane_pids[@]}"; do wait "$p"; done
lane_pids=()

cat "$ROOT"/results* | sort -t' ' -k3,3n
for f in $(ls "$E2E_FAILURES"/tsan-close-*.txt 2>/dev/null | head -n 3); do
  echo "--- the first report of $f:"
  sed -n '/^WARNING: ThreadSanitizer/,/^SUMMARY/p' "$f" | awk '/^SUMMARY/ {print; exit} {print}'
done
passed=$(cat "$ROOT"/results* | grep -c '^ok ')
failed=$(cat "$ROOT"/results* | grep -c '^FAIL')
worst=$(cat "$ROOT"/results* | sed -n 's/^ok .*gone after \([0-9]*\) ms$/\1/p' | sort -n | tail -n 1)
e2e_log "slowest exit: ${worst:-none} ms"
[ $((passed + failed)) -eq "$COUNT" ] || { echo "FAIL: $((passed + failed)) results for $COUNT closes"; failed=$((failed + 1)); }
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
