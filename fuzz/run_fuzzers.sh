#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for SECONDS (default 60), seeded with
# the committed corpus and with the game's own files from build/ when that has been built. Fails when
# any target finds a crash, a leak, undefined behaviour or a failed check; what it found is left in
# build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${HOTARUBI_FUZZ_BUILD:-build-fuzz}

cmake -S . -B "$build" -G Ninja -DHOTARUBI_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target fuzzers -j "$(nproc)"

# Seeds: fuzz/corpus/<target>/ and, by kind, the pictures, sounds and score file the build made.
seed_dir() {  # seed_dir TARGET -> a folder with the seeds of that target
  local target=$1 dir="$build/seeds/$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp fuzz/corpus/"$target"/* "$dir"/ 2>/dev/null || true
  case "$target" in
    bmp) find build/generated -name '*.bmp' -size -200k 2>/dev/null | head -n 12 | xargs -r cp -t "$dir" ;;
    mp3) find build/Data build/Wave -maxdepth 1 -name '*.mp3' 2>/dev/null | head -n 8 | xargs -r cp -t "$dir" ;;
    wave) find /usr/share/sounds/alsa -name '*.wav' 2>/dev/null | head -n 3 | xargs -r cp -t "$dir" ;;
  esac
  echo "$dir"
}

failed=()
for target in bmp wave mp3 score reaction registry; do
  seeds=$(seed_dir "$target")
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  echo "== fuzz_$target for ${seconds}s ($(ls "$seeds" | wc -l) seeds)"
  if ! ALSOFT_DRIVERS=null "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=262144 -timeout=25 \
      -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" \
      >"$build/fuzz_$target.log" 2>&1; then
    failed+=("$target")
    grep -E "ERROR|SUMMARY|check failed|runtime error" "$build/fuzz_$target.log" | head -n 20 || true
    ls "$findings"
  fi
  grep -E "stat::number_of_executed_units|cov:" "$build/fuzz_$target.log" | tail -n 2 || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: no faults in $seconds s per target"
