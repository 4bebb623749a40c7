#!/usr/bin/env bash
# Builds the door and runs every test: a normal build, a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, and short fuzzing runs of
# the drop-file readers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
log=$(mktemp)
trap 'rm -f "$log"' EXIT

run_suite() {  # build-dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300) | tee -a "$log"
}

echo "== tests"
run_suite build
echo "== tests with sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan -DKLINKUM_SANITIZE=ON

echo "== fuzzing"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKLINKUM_FUZZ=ON -DKLINKUM_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"
fuzz_failed=0
for target in build-fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$(mktemp -d)
  dirs=("$corpus")
  [ -d "dropfiles/fuzz_corpus/${name%_fuzz}" ] && dirs+=("dropfiles/fuzz_corpus/${name%_fuzz}")
  if "$target" -max_total_time="${FUZZ_SECONDS:-10}" -timeout=5 "${dirs[@]}" >"$corpus.log" 2>&1; then
    echo "$name: ok, $(grep -o 'Done [0-9]* runs' "$corpus.log" || echo 'no runs')"
  else
    echo "$name: FAILED"; tail -n 40 "$corpus.log"; fuzz_failed=$((fuzz_failed + 1))
  fi
  rm -rf "$corpus" "$corpus.log"
done

passed=0; failed=0
while read -r p f; do passed=$((passed + p)); failed=$((failed + f)); done < <(
  sed -n 's/.*tests passed, \([0-9]*\) tests\? failed out of \([0-9]*\).*/\2 \1/p' "$log" |
    awk '{print $1 - $2, $2}')
failed=$((failed + fuzz_failed))
echo "all suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
