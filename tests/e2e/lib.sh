# Shared pieces of the end-to-end scripts: a private X screen, a fresh program folder, the game's
# window, screenshots and the pixel checks made on them. Sourced by play.sh and close_storm.sh.
#
# Positions given to the checks are canvas pixels (the 980 x 600 view), which sits at (2, 26)
# inside the main window; the window is found afresh after every start.

E2E_SKIP=77
E2E_TITLE_PATTERN='縁側シリーズ）version [0-9]'

e2e_now_ms() { date +%s%3N; }

e2e_log() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$*"; }

# Exits with the skip code when there is no X server program or no xdotool to play with.
e2e_need_tools() {
  local t
  for t in Xvfb xdotool; do
    if ! command -v "$t" >/dev/null; then
      echo "SKIP: $t is not installed" >&2
      exit $E2E_SKIP
    fi
  done
  for t in import convert compare identify; do
    command -v "$t" >/dev/null || { echo "FAIL: ImageMagick's $t is missing" >&2; exit 1; }
  done
}

# e2e_start_display WORKDIR: a 1280 x 1024 Xvfb on a display number of its own choosing.
e2e_start_display() {
  local work=$1 n
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -nolisten unix_abstract 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  E2E_XVFB_PID=$!
  for _ in $(seq 1 100); do
    n=$(cat "$work/display" 2>/dev/null)
    [ -n "$n" ] && break
    sleep 0.1
  done
  if [ -z "$n" ]; then
    echo "FAIL: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$n"
  unset SDL_VIDEODRIVER WAYLAND_DISPLAY
  read -r E2E_SCREEN_W E2E_SCREEN_H < <(xdotool getdisplaygeometry)
}

e2e_stop_display() {
  [ -n "${E2E_XVFB_PID:-}" ] && kill "$E2E_XVFB_PID" 2>/dev/null && wait "$E2E_XVFB_PID" 2>/dev/null
  E2E_XVFB_PID=
}

# e2e_fresh_folder GAME DIR: the program and its Data/ and Wave/ folders copied into DIR (the game
# reads and writes beside its executable, which it finds through /proc/self/exe).
e2e_fresh_folder() {
  local game=$1 dir=$2 from
  from=$(dirname "$game")
  mkdir -p "$dir/config" "$dir/runtime"
  chmod 700 "$dir/runtime"
  cp "$game" "$dir/hotarubi"
  cp -r "$from/Data" "$from/Wave" "$dir/"
}

E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# e2e_launch DIR [VAR=VALUE...]: starts the game of DIR; E2E_GAME_PID is its process. A program built
# with ThreadSanitizer writes its reports to DIR/tsan.PID (see e2e_thread_reports).
e2e_launch() {
  local dir=$1
  shift
  (cd "$dir" && exec env XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime" ALSOFT_DRIVERS=null \
     TSAN_OPTIONS="log_path=$dir/tsan second_deadlock_stack=1 suppressions=$E2E_LIB_DIR/tsan.supp" \
     "$@" ./hotarubi) >>"$dir/game.log" 2>&1 &
  E2E_GAME_PID=$!
}

# e2e_thread_reports DIR NAME: when ThreadSanitizer wrote reports in DIR, keeps them all as
# e2e-failures/NAME.txt, prints how many there are and fails.
e2e_thread_reports() {
  ls "$1"/tsan.* >/dev/null 2>&1 || return 0
  mkdir -p "$E2E_FAILURES"
  cat "$1"/tsan.* >"$E2E_FAILURES/$2.txt"
  grep -c '^WARNING: ThreadSanitizer' "$E2E_FAILURES/$2.txt"
  return 1
}

e2e_running() { kill -0 "$E2E_GAME_PID" 2>/dev/null; }

# e2e_window_id PATTERN: the visible window of the game whose title matches the (bash) pattern.
# xdotool's own --name search does not match the UTF-8 titles, so the titles are read one by one.
e2e_window_id() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$E2E_GAME_PID" 2>/dev/null); do
    [[ "$(xdotool getwindowname "$id" 2>/dev/null)" =~ $1 ]] && { echo "$id"; return 0; }
  done
  return 1
}

# e2e_window_of PATTERN: "X Y W H" of that window.
e2e_window_of() {
  local id geo
  id=$(e2e_window_id "$1") || return 1
  geo=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || return 1
  echo "$(sed -n 's/^X=//p' <<<"$geo") $(sed -n 's/^Y=//p' <<<"$geo") $(sed -n 's/^WIDTH=//p' <<<"$geo") $(sed -n 's/^HEIGHT=//p' <<<"$geo")"
}

# The main window's position: sets E2E_WX, E2E_WY (window) and E2E_CX, E2E_CY (canvas origin).
e2e_find_window() {
  local where
  where=$(e2e_window_of "$E2E_TITLE_PATTERN") || return 1
  read -r E2E_WX E2E_WY _ _ <<<"$where"
  E2E_CX=$((E2E_WX + 2))
  E2E_CY=$((E2E_WY + 26))
}

# One screenshot of the whole screen, kept as $E2E_SHOT.
e2e_shot() {
  E2E_SHOT="$E2E_WORK/screen.miff"
  import -window root "$E2E_SHOT" 2>/dev/null
}

# e2e_screen_diff BMP SX SY W H X Y: pixels of the bitmap's (SX, SY, W, H) that differ on the
# screen at screen position (X, Y). Magenta is the game's transparent colour: those pixels of the
# bitmap are not compared.
e2e_screen_diff() {
  local bmp=$1 sx=$2 sy=$3 w=$4 h=$5 x=$6 y=$7 n
  n=$(convert "$E2E_SHOT" -crop "${w}x${h}+${x}+${y}" +repage \
        \( "$bmp" -crop "${w}x${h}+${sx}+${sy}" +repage -transparent '#ff00ff' \) -composite miff:- |
      compare -metric AE -fuzz 4% \( "$E2E_SHOT" -crop "${w}x${h}+${x}+${y}" +repage \) - null: 2>&1)
  echo "${n%% *}"
}

# e2e_canvas_diff BMP SX SY W H X Y: the same with (X, Y) on the canvas.
e2e_canvas_diff() {
  e2e_screen_diff "$1" "$2" "$3" "$4" "$5" $(($6 + E2E_CX)) $(($7 + E2E_CY))
}

# e2e_canvas_matches BMP SX SY W H X Y: at most 1% of the pixels differ.
e2e_canvas_matches() {
  local d
  d=$(e2e_canvas_diff "$@")
  [[ "$d" =~ ^[0-9]+$ ]] && [ "$d" -le $(($4 * $5 / 100)) ]
}

# e2e_screen_count X Y W H R G B: pixels of the screen rectangle close to the colour.
e2e_screen_count() {
  local x=$1 y=$2 w=$3 h=$4 d
  d=$(compare -metric AE -fuzz 8% \( "$E2E_SHOT" -crop "${w}x${h}+${x}+${y}" +repage \) \
        \( -size "${w}x${h}" "xc:rgb($5,$6,$7)" \) null: 2>&1)
  d=${d%% *}
  [[ "$d" =~ ^[0-9]+$ ]] || d=$((w * h))
  echo $((w * h - d))
}

e2e_canvas_count() {
  e2e_screen_count $(($1 + E2E_CX)) $(($2 + E2E_CY)) "$3" "$4" "$5" "$6" "$7"
}

# e2e_canvas_has X Y W H R G B MIN: at least MIN pixels of that colour.
e2e_canvas_has() { [ "$(e2e_canvas_count "$1" "$2" "$3" "$4" "$5" "$6" "$7")" -ge "$8" ]; }

# Keeps the last screenshot as a PNG under the failure folder and says where it is.
e2e_keep_shot() {
  local name=$1
  mkdir -p "$E2E_FAILURES"
  convert "$E2E_SHOT" "$E2E_FAILURES/$name.png" 2>/dev/null && echo "  screenshot: $E2E_FAILURES/$name.png" >&2
}

# e2e_wait_for SECONDS NAME CHECK [ARGS...]: screenshots until CHECK succeeds on one; on time-out
# the last screenshot is kept and the function fails.
e2e_wait_for() {
  local seconds=$1 name=$2
  shift 2
  local deadline=$(( $(e2e_now_ms) + seconds * 1000 ))
  while :; do
    e2e_running || { echo "FAIL: the game ended while waiting for: $name" >&2; return 1; }
    e2e_shot
    "$@" && return 0
    if [ "$(e2e_now_ms)" -ge "$deadline" ]; then
      echo "FAIL: no $name within $seconds s" >&2
      e2e_keep_shot "$name"
      return 1
    fi
    sleep 0.2
  done
}

# e2e_click X Y: a left click at canvas position (X, Y).
e2e_click() {
  xdotool mousemove $(($1 + E2E_CX)) $(($2 + E2E_CY)) click 1
}

# e2e_click_window X Y: a left click at window position (X, Y) (the caption strip's buttons).
e2e_click_window() {
  xdotool mousemove $(($1 + E2E_WX)) $(($2 + E2E_WY)) click 1
}

# e2e_wait_exit MS: waits up to MS milliseconds for the game's process to end; sets E2E_EXIT_MS
# (how long it took) and E2E_EXIT_CODE.
e2e_wait_exit() {
  local limit=$1 start
  start=$(e2e_now_ms)
  while e2e_running; do
    if [ $(( $(e2e_now_ms) - start )) -gt "$limit" ]; then
      E2E_EXIT_MS=$(( $(e2e_now_ms) - start ))
      return 1
    fi
    sleep 0.02
  done
  E2E_EXIT_MS=$(( $(e2e_now_ms) - start ))
  wait "$E2E_GAME_PID"
  E2E_EXIT_CODE=$?
  return 0
}

# ---- the game's screens --------------------------------------------------------------------------

# The title: its lettering (bitmap 133 at (170, 60)) and the two menu captions in their gold.
e2e_is_title() {
  e2e_find_window || return 1
  e2e_canvas_matches "$E2E_BITMAPS/133.bmp" 0 0 660 87 170 60 &&
    e2e_canvas_has 0 328 980 40 245 199 10 300 &&
    e2e_canvas_has 0 360 980 40 245 199 10 300
}

# The はい / いいえ question under the menu, with the captions of the confirmation.
e2e_is_menu_question() {
  e2e_canvas_has 0 412 980 40 245 199 10 150
}

# The match screen's side panel with the おしまい button (bitmap 274 at (864, 580)) and the level
# buttons (bitmap 293 from x 138) under the black caption.
e2e_is_level_choice() {
  e2e_canvas_matches "$E2E_BITMAPS/274.bmp" 0 0 53 16 864 580 &&
    e2e_canvas_matches "$E2E_BITMAPS/293.bmp" 0 0 98 138 138 230 &&
    e2e_canvas_matches "$E2E_BITMAPS/293.bmp" 392 0 98 138 558 230 &&
    e2e_canvas_has 0 150 800 30 0 0 0 300
}

# The chosen level-5 button alone in the middle, and its sentence above.
e2e_is_level5_question() {
  e2e_canvas_matches "$E2E_BITMAPS/293.bmp" 392 0 98 138 348 230 &&
    ! e2e_canvas_matches "$E2E_BITMAPS/293.bmp" 0 0 98 138 138 230 &&
    e2e_canvas_has 0 130 800 30 0 0 0 200
}

# A card is being read: the middle of the reading-card window (810, 201, 158 x 225), which the card
# covers, no longer shows the panel's board, while the rest of the panel, the おしまい button
# (bitmap 274 at (864, 580)), is still there. Only the middle is looked at: screenshots of a slow
# program (ThreadSanitizer's build) have caught the window's outermost columns torn into stripes.
e2e_is_reading() {
  e2e_find_window || return 1
  ! e2e_canvas_matches "$E2E_BITMAPS/221.bmp" 40 231 98 165 840 231 &&
    e2e_canvas_matches "$E2E_BITMAPS/274.bmp" 0 0 53 16 864 580
}

# Menu choice CHOICE (1 to 4 a karuta deck, 5 the study) confirmed with はい.
e2e_choose_menu() {
  local x
  case $1 in 1) x=241 ;; 2) x=352 ;; 3) x=470 ;; 4) x=593 ;; 5) x=723 ;; esac
  e2e_click "$x" 250
  e2e_wait_for 10 menu-question e2e_is_menu_question || return 1
  e2e_click 446 436
}

# From the title to a running level-5 match: the level chosen and confirmed.
e2e_start_level5_match() {
  e2e_choose_menu 1 || return 1
  e2e_wait_for 20 level-choice e2e_is_level_choice || return 1
  e2e_click 607 300
  e2e_wait_for 10 level-5-question e2e_is_level5_question || return 1
  e2e_click 344 199
}
