#!/usr/bin/env bash
# The game played end to end in a real X window: Xvfb is the screen, xdotool the player, and
# screenshots are read at the places where the game draws its pictures, captions and markers.
#
#   play.sh GAME [BITMAPS]
#
# GAME is the built program with Data/ and Wave/ beside it; it is copied into a fresh folder and
# played there. BITMAPS is the folder of the generated bitmaps the screens are compared with
# (default: generated/bitmaps beside GAME). Screenshots of a failure are kept in e2e-failures/
# beside GAME. Exits 77 (skipped) when Xvfb or xdotool is not installed.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

[ $# -ge 1 ] || { echo "usage: $0 GAME [BITMAPS]" >&2; exit 2; }
GAME=$(realpath "$1")
E2E_BITMAPS=$(realpath "${2:-$(dirname "$GAME")/generated/bitmaps}")
E2E_FAILURES="$(dirname "$GAME")/e2e-failures"
[ -x "$GAME" ] || { echo "FAIL: no program at $GAME" >&2; exit 1; }
[ -f "$E2E_BITMAPS/133.bmp" ] || { echo "FAIL: no generated bitmaps in $E2E_BITMAPS" >&2; exit 1; }
e2e_need_tools

E2E_WORK=$(mktemp -d /tmp/hotarubi-e2e.XXXXXX)
E2E_GAME_PID=
cleanup() {
  [ -n "$E2E_GAME_PID" ] && kill "$E2E_GAME_PID" 2>/dev/null && wait "$E2E_GAME_PID" 2>/dev/null
  e2e_stop_display
  rm -rf "$E2E_WORK"
}
trap cleanup EXIT

DIR="$E2E_WORK/game"
SCORE="$DIR/Score.dat"
passed=0
failed=0

fail() {
  echo "FAIL: $*" >&2
  [ -f "$DIR/game.log" ] && { echo "--- game output:" >&2; tail -n 20 "$DIR/game.log" >&2; }
  failed=$((failed + 1))
  echo "$passed passed, $failed failed"
  exit 1
}

ok() {
  passed=$((passed + 1))
  e2e_log "ok: $*"
}

# ---- checks of the pieces that are not canvas screens ---------------------------------------------

# The start-up picture: bitmap 219 alone, centred on the screen.
is_splash() {
  local x=$(((E2E_SCREEN_W - 300) / 2)) y=$(((E2E_SCREEN_H - 320) / 2)) d
  d=$(e2e_screen_diff "$E2E_BITMAPS/219.bmp" 0 0 300 320 "$x" "$y")
  [[ "$d" =~ ^[0-9]+$ ]] && [ "$d" -le 960 ]
}

welcome_shown() { e2e_window_of 'ようこそほたるびカルタ' >/dev/null; }
welcome_gone() { ! welcome_shown; }
about_shown() { e2e_window_of 'ほたるびカルタのﾊﾞｰｼﾞｮﾝ情報' >/dev/null; }
about_gone() { ! about_shown; }

# The system menu under the caption's icon: a grey popup with its items.
system_menu_shown() {
  [ "$(e2e_screen_count $((E2E_WX + 10)) $((E2E_WY + 30)) 180 80 192 192 192)" -ge 8000 ]
}

# Score.dat as "size time player computer" of its first record.
first_record() {
  local size fields
  size=$(stat -c %s "$SCORE" 2>/dev/null || echo 0)
  fields=$(od -A n -t d4 -N 12 "$SCORE" 2>/dev/null | xargs)
  echo "$size $fields"
}

# The result screen of a lost match: the lose picture (137) around the history panel (177) with
# the placing line in blue.
is_lost_result() {
  e2e_find_window || return 1
  e2e_canvas_matches "$E2E_BITMAPS/137.bmp" 0 0 270 600 0 0 &&
    e2e_canvas_matches "$E2E_BITMAPS/137.bmp" 710 0 270 600 710 0
}
is_history_panel() {
  e2e_canvas_matches "$E2E_BITMAPS/177.bmp" 0 0 420 8 280 190 &&
    e2e_canvas_has 280 200 420 30 0 0 192 40
}

# Follows a match, counting its readings, until reading TARGET has begun (TARGET 0: no such end)
# or END succeeds on a screenshot; sets MATCH_READINGS. A reading counts once it has been seen on
# two screenshots in a row, and ends after two without it, so that no single frame of an
# animation can split or invent one.
follow_match() {
  local target=$1 end=$2 readings=0 seen=0 unseen=0 deadline=$(( $(e2e_now_ms) + 600000 ))
  while :; do
    e2e_running || fail "the game ended during the match"
    e2e_shot
    e2e_find_window || fail "the window went away during the match"
    if [ -n "$end" ] && $end; then break; fi
    if e2e_is_reading; then
      seen=$((seen + 1))
      unseen=0
      [ $seen -eq 2 ] && readings=$((readings + 1))
      [ "$target" -gt 0 ] && [ $readings -ge "$target" ] && break
    else
      unseen=$((unseen + 1))
      [ $unseen -ge 2 ] && seen=0
    fi
    [ "$(e2e_now_ms)" -lt "$deadline" ] || { e2e_keep_shot match; fail "the match did not get on within 600 s"; }
    sleep 0.2
  done
  MATCH_READINGS=$readings
}

# Lets a level-5 match run to its end without a move by the player.
play_match_to_result() { follow_match 0 is_lost_result; }

# Waits for reading number N to start (counting from when this is called).
wait_for_reading() { follow_match "$1" ""; }

# The close button of the caption strip (window position (R.right - 13, 13)).
click_close() { e2e_click_window 971 13; }

close_and_check() {  # LIMIT_MS WHAT
  local at
  at=$(e2e_now_ms)
  click_close
  e2e_wait_exit "$1" || fail "the process still runs $E2E_EXIT_MS ms after closing $2"
  ok "closed $2: the process ended after $E2E_EXIT_MS ms (exit code $E2E_EXIT_CODE)"
  E2E_GAME_PID=
}

# ---- the player's session ---------------------------------------------------------------------------

e2e_start_display "$E2E_WORK" || exit 1
e2e_log "screen $DISPLAY ${E2E_SCREEN_W}x$E2E_SCREEN_H, program $GAME"
e2e_fresh_folder "$GAME" "$DIR"

# 1. Start-up picture, title, welcome dialog about a second later.
e2e_launch "$DIR"
e2e_wait_for 15 start-up-picture is_splash || fail "the start-up picture was not seen"
ok "start-up picture (bitmap 219) centred on the screen"
e2e_wait_for 30 title e2e_is_title || fail "the title screen was not seen"
title_at=$(e2e_now_ms)
e2e_canvas_has 0 470 980 40 0 0 192 300 || { e2e_keep_shot title-notice; fail "no rights notice on the title"; }
ok "title: lettering (bitmap 133), both menu captions in gold, the rights notice in blue"
e2e_wait_for 15 welcome-dialog welcome_shown || fail "the welcome dialog did not open"
welcome_delay=$(( $(e2e_now_ms) - title_at ))
[ $welcome_delay -le 5000 ] || fail "the welcome dialog came $welcome_delay ms after the title"
read -r dx dy dw dh < <(e2e_window_of 'ようこそほたるびカルタ')
welcome_panel() { [ "$(e2e_screen_count "$dx" "$dy" "$dw" "$dh" 255 255 224)" -ge 50000 ]; }
e2e_wait_for 10 welcome-text welcome_panel || fail "the welcome dialog shows no text panel"
ok "welcome dialog ${welcome_delay} ms after the title, with its light yellow text panel"

# 2. Tick "今後このメッセージを表示しない。", close the dialog with 閉じる.
[ ! -e "$DIR/startup.ini" ] || fail "startup.ini exists before the box was ticked"
xdotool mousemove $((dx + 20)) $((dy + dh - 22)) click 1
for _ in $(seq 1 50); do [ -e "$DIR/startup.ini" ] && break; sleep 0.1; done
[ "$(cat "$DIR/startup.ini" 2>/dev/null)" = "NoWelcome" ] && [ "$(stat -c %s "$DIR/startup.ini")" -eq 9 ] ||
  fail "startup.ini does not hold exactly NoWelcome: '$(cat "$DIR/startup.ini" 2>/dev/null)'"
ok "ticking the box wrote startup.ini with exactly NoWelcome"
xdotool mousemove $((dx + dw - 48)) $((dy + 44)) click 1
e2e_wait_for 10 welcome-closed welcome_gone || fail "閉じる did not close the welcome dialog"
e2e_wait_for 10 title-after-welcome e2e_is_title || fail "the title is not whole after the dialog"
ok "閉じる closed the welcome dialog; the title is whole again"
close_and_check 3500 "the window on the title"

# 3. Restart: no welcome dialog.
e2e_launch "$DIR"
e2e_wait_for 30 title-again e2e_is_title || fail "the title was not seen after the restart"
for _ in $(seq 1 20); do
  welcome_shown && { e2e_shot; e2e_keep_shot welcome-again; fail "the welcome dialog opened despite startup.ini"; }
  sleep 0.2
done
ok "restarted: no welcome dialog in 4 s"

# 4. The about dialog from the system menu over the caption's icon.
e2e_click_window 14 12
e2e_wait_for 10 system-menu system_menu_shown || fail "the system menu did not open"
xdotool key a
e2e_wait_for 10 about-dialog about_shown || fail "the menu's version item did not open the about dialog"
read -r ax ay aw ah < <(e2e_window_of 'ほたるびカルタのﾊﾞｰｼﾞｮﾝ情報')
about_link() { [ "$(e2e_screen_count "$ax" "$ay" "$aw" "$ah" 0 0 255)" -ge 40 ]; }
e2e_wait_for 10 about-link about_link || fail "the about dialog shows no blue link"
xdotool mousemove $((ax + aw - 39)) $((ay + 43)) click 1
e2e_wait_for 10 about-closed about_gone || fail "OK did not close the about dialog"
ok "about dialog (${aw}x$ah, blue link) opened from the system menu and closed with OK"

# 5. A level-5 match that the computer wins 18 to 0.
e2e_wait_for 10 title-before-match e2e_is_title || fail "the title is not whole after the about dialog"
e2e_start_level5_match || fail "the level-5 match did not start"
ok "level-5 match started from the title (menu question, level buttons, level-5 question)"
before_match=$(date +%s)
play_match_to_result
[ "$MATCH_READINGS" -eq 18 ] || { e2e_keep_shot readings; fail "$MATCH_READINGS readings seen, not 18"; }
ok "18 readings, then the lose picture (bitmap 137)"
e2e_wait_for 60 history-panel is_history_panel || fail "no history panel on the result screen"
ok "history panel (bitmap 177) with the placing line in blue"
read -r size t p c < <(first_record)
now=$(date +%s)
[ "$size" -eq 48000 ] || fail "Score.dat has $size bytes"
[ "$p" -eq 0 ] && [ "$c" -eq 18 ] || fail "Score.dat's first record is $p-$c, not 0-18"
[ "$t" -ge $((before_match - 5)) ] && [ "$t" -le $((now + 5)) ] && [ "$t" -ge $((now - 3600)) ] ||
  fail "Score.dat's first record has the time $t (the match ran from $before_match to $now)"
ok "Score.dat: 48000 bytes, first record 0-18 at $(date -d @"$t" +%H:%M:%S)"
e2e_click 490 300
e2e_wait_for 60 title-after-result e2e_is_title || fail "a click on the result screen did not bring the title back"
ok "a click ended the result screen; the title is back"

# 6. おしまい during the third reading: back to the title, Score.dat untouched.
cp "$SCORE" "$E2E_WORK/score-before"
e2e_choose_menu 1 || fail "the menu question did not come"
e2e_wait_for 20 level-choice-2 e2e_is_level_choice || fail "the level choice did not come"
e2e_click 398 300
e2e_wait_for 10 level-3-question e2e_canvas_matches "$E2E_BITMAPS/293.bmp" 196 0 98 138 348 230 ||
  fail "the level-3 question did not come"
e2e_click 344 199
wait_for_reading 3
e2e_click 890 588
e2e_wait_for 30 title-after-quit e2e_is_title || fail "おしまい did not bring the title back"
cmp -s "$SCORE" "$E2E_WORK/score-before" || fail "Score.dat changed after おしまい"
ok "おしまい in the third reading returned to the title; Score.dat unchanged"

# 7. Study mode: a saying, a kana button, おわり.
e2e_choose_menu 5 || fail "the study question did not come"
is_study() {
  e2e_canvas_matches "$E2E_BITMAPS/241.bmp" 0 0 300 30 30 20 &&
    e2e_canvas_matches "$E2E_BITMAPS/235.bmp" 0 0 48 12 683 335 &&
    e2e_canvas_has 400 50 340 230 0 0 0 500
}
e2e_wait_for 20 study-screen is_study || fail "the study screen did not come"
ok "study screen: list panel (bitmap 241), kana buttons (bitmap 235), the help text"
e2e_click 150 104
saying_page() {
  e2e_canvas_has 62 94 248 18 0 0 255 2000 &&
    e2e_canvas_matches "$E2E_BITMAPS/269.bmp" 0 0 21 22 400 78
}
e2e_wait_for 10 saying-page saying_page || fail "clicking the third saying showed no saying page"
ok "third saying selected (blue bar) and its page shown with the speaker mark (bitmap 269)"
e2e_click 707 359
kana_card() {
  e2e_canvas_has 400 78 21 22 255 255 255 462 && ! e2e_canvas_has 447 60 150 200 255 255 255 20000
}
e2e_wait_for 10 kana-card kana_card || fail "the あ button showed no card"
e2e_wait_for 60 kana-written e2e_canvas_matches "$E2E_BITMAPS/235.bmp" 0 0 48 12 683 335 ||
  fail "the あ button was not released after its writing"
ok "the あ button showed its card in place of the saying page, wrote its kana, and came up again"
e2e_click 111 558
e2e_wait_for 30 title-after-study e2e_is_title || fail "おわり did not bring the title back"
ok "おわり returned to the title"

# 8. Closing the window during a reading.
e2e_start_level5_match || fail "the match before the close did not start"
wait_for_reading 1
close_and_check 3500 "the window during a reading"

# 9. No Wave folder: a match played to its end in silence.
rm -rf "$DIR/Wave"
cp "$SCORE" "$E2E_WORK/score-before"
e2e_launch "$DIR"
e2e_wait_for 30 title-without-wave e2e_is_title || fail "no title without the Wave folder"
e2e_start_level5_match || fail "the match without the Wave folder did not start"
play_match_to_result
[ "$MATCH_READINGS" -eq 18 ] || fail "$MATCH_READINGS readings seen without the Wave folder, not 18"
e2e_wait_for 60 history-panel-without-wave is_history_panel || fail "no history panel without the Wave folder"
read -r size t p c < <(first_record)
[ "$size" -eq 48000 ] && [ "$p" -eq 0 ] && [ "$c" -eq 18 ] || fail "Score.dat after the silent match: $size bytes, $p-$c"
cmp -s <(tail -c +13 "$SCORE" | head -c 12) <(head -c 12 "$E2E_WORK/score-before") ||
  fail "the earlier 0-18 record did not move to second place"
ok "without Wave/: 18 silent readings, the result screen, a second 0-18 record in Score.dat"
close_and_check 3500 "the window on the result screen"

# 10. No sound device at all: OpenAL finds no playback backend; the game runs and reads silently.
e2e_launch "$DIR" ALSOFT_DRIVERS=no-such-driver ALSOFT_LOGLEVEL=2
e2e_wait_for 30 title-without-sound e2e_is_title || fail "no title without a sound device"
e2e_start_level5_match || fail "the match without a sound device did not start"
wait_for_reading 2
grep -q 'No playback backend available' "$DIR/game.log" ||
  fail "OpenAL found a playback backend although none was allowed"
ok "without a sound device (OpenAL: no playback backend): a match deals, reads and takes silently"
close_and_check 3500 "the silent game"

# 11. A program built with ThreadSanitizer found nothing in any of these runs.
reports=$(e2e_thread_reports "$DIR" tsan-play) || fail "ThreadSanitizer reported $reports problems, in $E2E_FAILURES/tsan-play.txt"

echo "$passed passed, $failed failed"
