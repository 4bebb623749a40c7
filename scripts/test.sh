#!/usr/bin/env bash
# Builds the door and runs every test: the suite in a normal build, the suite
# again with AddressSanitizer and UndefinedBehaviorSanitizer, short fuzzing
# runs of the drop-file readers, the install check, and the suite for 64-bit
# and 32-bit ARM in the emulator (cross builds; the real-program tests drive
# the ARM programs from this machine's harness) with each one's package, and
# the Windows build under wine (unit tests; the real program started by a
# test BBS of our own).
#   test.sh [unit] [sanitizers] [fuzz] [install] [arm64] [armhf] [windows]
#   (default: all)
# FUZZ_SECONDS (default 10) is each fuzz target's run; 0 skips fuzzing.
# EMULATED_PROGRAM_TESTS=short runs only the whole games among the emulated
# real-program tests (ARM and Windows).
# Every stage runs even when an earlier one failed; the last line is the tally.
set -uo pipefail
cd "$(dirname "$0")/.."
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(unit sanitizers fuzz install arm64 armhf windows)
for stage in "${stages[@]}"; do
  case "$stage" in
    unit|sanitizers|fuzz|install|arm64|armhf|windows) ;;
    *) echo "usage: $0 [unit] [sanitizers] [fuzz] [install] [arm64] [armhf] [windows]" >&2; exit 2 ;;
  esac
done
wants() { [[ " ${stages[*]} " == *" $1 "* ]]; }

needs=()
{ wants unit || wants sanitizers || wants install; } && needs+=(test)
# The real-program tests carry the league's packets with binkd.
{ wants unit || wants sanitizers || wants arm64 || wants armhf; } && needs+=(league)
wants install && needs+=(install)
# The ARM stages' packages get lintian's check too.
{ wants arm64 || wants armhf; } && needs+=(test cross install)
wants fuzz && [ "${FUZZ_SECONDS:-10}" != 0 ] && needs+=(fuzz)
wants windows && needs+=(test windows)
[ ${#needs[@]} -gt 0 ] && { bash scripts/deps.sh "${needs[@]}" || exit 1; }

jobs=$(nproc)
passed=0
failed=0
count() { passed=$((passed + $1)); failed=$((failed + $2)); }

build_tree() {  # build-dir, extra cmake args...: false (and counted) when it fails
  local dir=$1; shift
  if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLINKUM_TESTS=ON "$@" >/dev/null ||
     ! cmake --build "$dir" -j "$jobs"; then
    echo "$dir: the build failed"
    count 0 1
    return 1
  fi
}

run_suite() {  # build-dir, extra cmake args...
  local dir=$1; shift
  build_tree "$dir" "$@" && run_ctest "$dir"
}

run_ctest() {  # build-dir, extra ctest args...
  local dir=$1; shift
  local log
  log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300 "$@") 2>&1 | tee "$log"
  local tally
  tally=$(sed -n 's/.*tests passed, \([0-9]*\) tests\? failed out of \([0-9]*\).*/\1 \2/p' "$log" | tail -n 1)
  if [ -n "$tally" ]; then
    read -r f total <<<"$tally"
    count $((total - f)) "$f"
  else
    echo "$dir: ctest gave no tally"
    count 0 1
  fi
  rm -f "$log"
}

if wants unit; then
  echo "== tests"
  run_suite build
fi

if wants sanitizers; then
  echo "== tests with sanitizers"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan -DKLINKUM_SANITIZE=ON
fi

if wants fuzz; then
  echo "== fuzzing"
  seconds=${FUZZ_SECONDS:-10}
  if [ "$seconds" = 0 ]; then
    echo "FUZZ_SECONDS=0: fuzzing skipped"
  elif ! CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKLINKUM_FUZZ=ON -DKLINKUM_TESTS=OFF >/dev/null ||
       ! cmake --build build-fuzz -j "$jobs"; then
    echo "build-fuzz: the build failed"
    count 0 1
  else
    for target in build-fuzz/*_fuzz; do
      [ -x "$target" ] || continue
      name=$(basename "$target")
      corpus=$(mktemp -d)
      dirs=("$corpus")
      [ -d "dropfiles/fuzz_corpus/${name%_fuzz}" ] && dirs+=("dropfiles/fuzz_corpus/${name%_fuzz}")
      if "$target" -max_total_time="$seconds" -timeout=5 "${dirs[@]}" >"$corpus.log" 2>&1; then
        echo "$name: ok, $(grep -o 'Done [0-9]* runs' "$corpus.log" || echo 'no runs')"
        count 1 0
      else
        echo "$name: FAILED"; tail -n 40 "$corpus.log"
        count 0 1
      fi
      rm -rf "$corpus" "$corpus.log"
    done
  fi
fi

if wants install && [ -f scripts/install_check.sh ]; then
  echo "== install"
  log=$(mktemp)
  bash scripts/install_check.sh 2>&1 | tee "$log"
  tally=$(sed -n 's/^install: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$log" | tail -n 1)
  if [ -n "$tally" ]; then
    read -r p f <<<"$tally"
    count "$p" "$f"
  else
    echo "install: the check gave no tally"
    count 0 1
  fi
  rm -f "$log"
fi

run_harness() {  # environment-file, ctest args...: this build's harness, with
  # the programs the file names (NAME=value lines) in place of its own
  local name value
  while IFS='=' read -r name value; do
    [ -n "$name" ] && local -x "$name=$value"
  done <"$1"
  shift
  run_ctest build "$@"
}

# A cross build's unit tests run in the emulator (its toolchain names it);
# the real-program tests are this machine's, driving the target's programs
# as a BBS on a board would; then the target's package.
# This machine's harness (target, ctest label) drives the programs of
# another build's tree, named in its programs_under_test.env.
run_native_harness() {  # stage tree target label
  if [ ! -f build/CMakeCache.txt ] && ! cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLINKUM_TESTS=ON >/dev/null ||
     ! cmake --build build -j "$jobs" --target "$3" >/dev/null; then
    echo "build: the harness's build failed"
    count 0 1
    return
  fi
  local only=()
  [ "${EMULATED_PROGRAM_TESTS:-all}" = short ] &&
    only=(-R 'WholeGame') && echo "$1: only the whole games among the real-program tests"
  run_harness "$2/programs_under_test.env" -L "$4" "${only[@]}"
}

run_emulated() {  # stage toolchain debian-architecture
  local stage=$1 dir=build-$1 arch=$3
  echo "== tests on $stage, emulated"
  local started=$SECONDS
  build_tree "$dir" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$2.cmake" || return
  run_ctest "$dir"
  run_native_harness "$stage" "$dir" process_tests process
  local package emulator deb
  package=$(mktemp -d)
  emulator=$(sed -n 's/^KLINKUM_EMULATOR=//p' "$dir/programs_under_test.env")
  if (cd "$dir" && cpack -G DEB -B "$package" >/dev/null) &&
     [ "$(dpkg-deb --field "$package"/klinkum_*_"$arch".deb Architecture)" = "$arch" ] &&
     [ "$(dpkg-deb --field "$package"/libklinkum-door-dev_*_"$arch".deb Architecture)" = "$arch" ] &&
     dpkg-deb -x "$package"/klinkum_*_"$arch".deb "$package/root" &&
     "$emulator" "$package/root/usr/games/klinkum" --version | grep -q '^Klinkum V '; then
    echo "$stage: klinkum_*_$arch.deb and libklinkum-door-dev_*_$arch.deb built, the program runs"
    count 1 0
  else
    echo "$stage: no working packages for $arch"
    count 0 1
  fi
  # No error and no warning from lintian (2: a tag at those levels, 1: its own failure).
  for deb in "$package"/*_"$arch".deb; do
    [ -f "$deb" ] || continue
    if lintian --fail-on error,warning "$deb" 2>/dev/null; then
      echo "$stage: lintian: ${deb##*/} clean"
      count 1 0
    else
      echo "$stage: lintian: ${deb##*/} has errors or warnings"
      count 0 1
    fi
  done
  rm -rf "$package"
  echo "$stage: $((SECONDS - started)) s"
}

wants arm64 && run_emulated arm64 aarch64-linux-gnu arm64
wants armhf && run_emulated armhf arm-linux-gnueabihf armhf

# The Windows build: its unit tests under wine, klinkum.exe with no DLL
# beyond Windows' own, and this machine's harness calling the test BBS,
# which starts klinkum.exe as Windows BBS software does. One wine prefix for
# the stage, its server kept running from test to test.
run_windows() {
  echo "== tests on Windows, under wine"
  local started=$SECONDS dir=build-win
  build_tree "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake || return
  local dlls
  dlls=$(x86_64-w64-mingw32-objdump -p "$dir/klinkum.exe" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
  if [ "$dlls" = "kernel32.dll msvcrt.dll ws2_32.dll " ]; then
    echo "windows: klinkum.exe needs only Windows' own DLLs ($dlls)"
    count 1 0
  else
    echo "windows: klinkum.exe needs $dlls"
    count 0 1
  fi
  local -x WINEPREFIX WINEDEBUG=-all
  WINEPREFIX=$(mktemp -d)
  wineboot -i >/dev/null 2>&1
  wineserver -p
  # Now and then a program does not start under wine at all (no output, in
  # a hundredth of a second): such a test gets a second run.
  run_ctest "$dir" --repeat until-pass:2
  run_native_harness windows "$dir" windows_program_tests windows
  wineserver -k
  rm -rf "$WINEPREFIX"
  echo "windows: $((SECONDS - started)) s"
}

wants windows && run_windows

echo "all suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
