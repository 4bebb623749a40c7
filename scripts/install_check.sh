#!/usr/bin/env bash
# Installs into a temporary prefix and checks what a sysop gets: the program,
# the manual page (rendered without a warning) and the example files; what a
# door author gets: the door kit's libraries, headers, pkg-config files and
# guide, the example door built on them outside the source tree, its unit
# test run on the in-memory platform and the door run once as a BBS runs
# it, and every C++ block of the guide built (the rest of the blocks as one
# door, run the same way); then builds the Debian packages, the game's and
# the kit's, checks their fields and contents, builds the example door the
# kit's package ships against that package alone, and has lintian find no
# error and no warning in either.
# Usage: scripts/install_check.sh [BUILD_DIR]   (default: build)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what" >&2
  fi
}
finish() {
  echo "install: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

bash scripts/deps.sh test install || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; failed=$((failed + 1)); finish; }
fi
quiet() {  # quiet LOG COMMAND...: the output only when it fails
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { cat "$log" >&2; false; }
}
check "build" quiet "$work/build.log" cmake --build "$build" -j 4 --target klinkum klinkum-door klinkum-door-testing klinkum_manpage
prefix=$work/prefix
check "cmake --install" quiet "$work/install.log" cmake --install "$build" --prefix "$prefix"

examples=(enigma.cfg enigma-menu.hjson synchronet.cfg mystic.cfg pty.cfg windows.cfg)
installed=(games/klinkum share/man/man6/klinkum.6.gz share/doc/klinkum/README.md
  share/doc/klinkum/copyright share/doc/klinkum/changelog.gz
  share/doc/klinkum/CHANGELOG.md share/doc/klinkum/doc/install.md share/doc/klinkum/doc/synchronet.md)
for f in "${examples[@]}"; do installed+=("share/doc/klinkum/examples/$f"); done
kit_docs=(share/doc/libklinkum-door-dev/door-kit.md share/doc/libklinkum-door-dev/examples/hello-door/hello_door.cc
  share/doc/libklinkum-door-dev/examples/hello-door/CMakeLists.txt
  share/doc/libklinkum-door-dev/copyright share/doc/libklinkum-door-dev/changelog.gz)
for f in "${installed[@]}" "${kit_docs[@]}"; do check "installed $f" test -s "$prefix/$f"; done
check "games/klinkum is executable" test -x "$prefix/games/klinkum"
check "the installed program tells its version" bash -c "'$prefix/games/klinkum' --version | grep -qx 'Klinkum V 2.0'"
check "the installed program's help names /DROP:" bash -c "'$prefix/games/klinkum' --help | grep -qF '/DROP:path'"

# The page renders, groff has nothing to warn about, and every option is there.
manpage=$prefix/share/man/man6/klinkum.6.gz
rendered() { LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$manpage" 2>/dev/null; }
check "man -l renders the page" bash -c "LC_ALL=C.UTF-8 MANWIDTH=80 man -l '$manpage' | grep -q '^NAME'"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manpage" 2>&1 >/dev/null)
check "no roff warnings: $warnings" test -z "$warnings"
check "whatis finds the page's NAME line" bash -c "lexgrog '$manpage' | grep -q 'klinkum - '"
page=$(rendered)
for option in /FD LOCAL /DROP:path /NODE:n /TCP:host:port /SHELL /RAW /CHARSET:set --help --version --league-keygen --league-run Klinkum.LOG; do
  check "manual page names $option" grep -qF -- "$option" <<<"$page"
done

# The door kit: the example door finds it through pkg-config alone.
pc=$(find "$prefix" -name klinkum-door.pc | head -n 1)
check "klinkum-door.pc is installed" test -n "$pc"
for f in include/klinkum/door.h include/klinkum/door/call.h; do check "installed $f" test -s "$prefix/$f"; done
check "no installed header declares a mutable global" bash -c "! grep -rqP '^\s*extern (?!const)' '$prefix/include/klinkum'"
check "installed headers include each other as <klinkum/...>" bash -c "! grep -rqE '^#include \"' '$prefix/include/klinkum'"
check "libklinkum-door.a is installed" bash -c "find '$prefix' -name libklinkum-door.a | grep -q ."
export PKG_CONFIG_PATH=${pc%/*}
check "pkg-config's flags name the prefix" bash -c "pkg-config --cflags --libs klinkum-door | grep -qF -- '-I$prefix/include'"
check "pkg-config names one include folder" bash -c "pkg-config --cflags-only-I klinkum-door | grep -qxE -- '-I$prefix/include *'"
check "klinkum-door-testing.pc is installed" test -s "$PKG_CONFIG_PATH/klinkum-door-testing.pc"
check "libklinkum-door-testing.a is installed" bash -c "find '$prefix' -name libklinkum-door-testing.a | grep -q ."
docs=$prefix/share/doc/libklinkum-door-dev
for f in door-kit.md examples/hello-door/CMakeLists.txt examples/hello-door/hello_door_test.cc; do
  check "installed share/doc/libklinkum-door-dev/$f" test -s "$docs/$f"
done
# A narrow surface: what <klinkum/door.h> and <klinkum/testing.h> include, no
# more; each header compiles on its own.
check "no more than a dozen headers are installed" bash -c "[ \$(find '$prefix/include/klinkum' -name '*.h' | wc -l) -le 12 ]"
check "the kit's own state stays internal" bash -c "! find '$prefix/include' -name 'door_globals.h' -o -name 'caller_global.h' | grep -q ."
for header in $(cd "$prefix/include" && find klinkum -name '*.h' | sort); do
  check "$header compiles alone" bash -c "echo '#include <$header>' | g++ -std=c++20 -fsyntax-only -x c++ - \$(pkg-config --cflags klinkum-door)"
done

start_call() {  # start_call DIR: the configuration and a DOOR.SYS an hour old
  mkdir -p "$1"
  cp doc/examples/pty.cfg "$1/DOOR.CFG"
  cp dropfiles/testdata/door_sys_full.txt "$1/DOOR.SYS"
  touch -d '1 hour ago' "$1/DOOR.SYS"
  touch "$1/started"
}
# hello_door SOURCE NAME: the example door and its unit test built from
# SOURCE with the kit pkg-config finds, the test run on the in-memory
# platform, then the door run as a BBS runs a door: a DOOR.SYS, the
# caller's line on a terminal (/FD), the drop file handed back at the end.
hello_door() {
  local src=$1 name=$2
  cp -r "$src" "$work/$name-src"
  check "$name: the example door configures" quiet "$work/$name-configure.log" cmake -S "$work/$name-src" -B "$work/$name-build"
  check "$name: the example door and its test build" quiet "$work/$name-build.log" cmake --build "$work/$name-build"
  check "$name: the example door's unit test passes on the in-memory platform" quiet "$work/$name-test.log" "$work/$name-build/hello-door-test"
  local call=$work/$name-call
  start_call "$call"
  (sleep 1; printf 'Blue\r'; sleep 0.5; printf 'y'; sleep 0.5; printf '\r') |
    (cd "$call" && timeout 30 script -qec "'$work/$name-build/hello-door' DOOR.CFG /FD /DROP:DOOR.SYS" /dev/null) >"$call/screen" 2>&1
  check "$name: the example door greets the caller by name" grep -qaF "Hello, JOHN!" "$call/screen"
  check "$name: the example door takes the answer" grep -qaF "Blue it is." "$call/screen"
  check "$name: the example door shows the time left in a box" grep -qaE "You have [0-9]+ minutes left\." "$call/screen"
  check "$name: the example door logs the answer" grep -qaF "favourite colour: Blue" "$call/Hello.LOG"
  check "$name: the example door ends the call" grep -qaF "Thank you for using Hello Door" "$call/screen"
  check "$name: the example door hands DOOR.SYS back" test -n "$(find "$call/DOOR.SYS" -newer "$call/started")"
  check "$name: the example door's --help names it" bash -c "'$work/$name-build/hello-door' --help | grep -q '^Usage: hello-door '"
}
hello_door "$docs/examples/hello-door" installed

# Every C++ block of the guide builds against the installed kit: the whole
# programs as they stand, the rest as one door run as a BBS runs it.
guide=$work/guide
mkdir -p "$guide"
awk -v out="$guide" -f scripts/guide_code.awk "$docs/door-kit.md"
for program in "$guide"/whole-*.cc; do
  name=$(basename "$program" .cc)
  pc=klinkum-door
  grep -q '<klinkum/testing.h>' "$program" && pc=klinkum-door-testing
  check "the guide's $name builds" quiet "$guide/$name.log" \
    bash -c "g++ -std=c++20 -Wall -Werror -o '$guide/$name' '$program' \$(pkg-config --cflags --libs $pc)"
  if [ "$pc" = klinkum-door-testing ]; then
    check "the guide's $name passes" bash -c "cd '$guide' && './$name'"
  fi
done
check "the guide declares its door's configuration" test -s "$guide/config.inc"
{
  echo '#include <klinkum/door.h>'
  echo '#include <optional>'
  echo '#include <string>'
  for step in "$guide"/step-*.inc; do
    echo "static void $(basename "$step" .inc | tr - _)(klinkum::Call& call) {"
    cat "$step"
    echo '}'
  done
  echo 'int main(int argc, char** argv) {'
  cat "$guide/config.inc"
  echo '  klinkum::RunDoor(config, [](klinkum::Call& call) {'
  for step in "$guide"/step-*.inc; do echo "    $(basename "$step" .inc | tr - _)(call);"; done
  echo '  });'
  echo '}'
} >"$guide/guide_door.cc"
check "the guide's door builds" quiet "$guide/door.log" \
  bash -c "g++ -std=c++20 -Wall -Werror -o '$guide/guide-door' '$guide/guide_door.cc' \$(pkg-config --cflags --libs klinkum-door)"
call=$work/guide-call
start_call "$call"
for i in $(seq 1 30); do printf '\x1b[1;3%dmNews line %d\x1b[0m\r\n' $((i % 8)) "$i"; done >"$call/NEWS.ANS"
(sleep 1; printf 'Blue\r'; sleep 0.5; printf 'k'; sleep 0.5; printf 'xq'; sleep 0.5; printf 'n'; sleep 1.5; printf '\r') |
  (cd "$call" && timeout 30 script -qec "'$guide/guide-door' DOOR.CFG /FD /DROP:DOOR.SYS" /dev/null) >"$call/screen" 2>&1
for shown in "Blue it is." "thank you." "Play again (Y/N/Q)? " "Placed at row 3, column 10." "Centred on row 5." \
  "Your score: 42" "News line 22" "More (Y/n)? " "minutes left." "Thank you for using Guide Door"; do
  check "the guide's door shows \"$shown\"" grep -qaF "$shown" "$call/screen"
done
check "the guide's door stops the file at the caller's N" bash -c "! grep -qaF 'News line 23' '$call/screen'"
for logged in "the caller quit at the question" "the caller reached the cellar" "the caller's file is saved"; do
  check "the guide's door logs \"$logged\"" grep -qaF "$logged" "$call/Guide.LOG"
done
check "the guide's door hands DOOR.SYS back" test -n "$(find "$call/DOOR.SYS" -newer "$call/started")"
unset PKG_CONFIG_PATH

# The packages: one command in the build tree.
check "cpack -G DEB" quiet "$work/cpack.log" bash -c "cd '$build' && cpack -G DEB -B '$work/package'"
deb=$(ls "$work"/package/klinkum_*.deb 2>/dev/null | head -n 1)
kit=$(ls "$work"/package/libklinkum-door-dev_*.deb 2>/dev/null | head -n 1)
check "the game's .deb was built" test -n "$deb"
check "the kit's .deb was built" test -n "$kit"
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
if [ -n "$deb" ]; then
  fields=$(dpkg-deb --field "$deb")
  for field in "Package: klinkum" "Section: games" "Depends: .*libc6" "Depends: .*libsodium23" "Maintainer: ." "Description: ."; do
    check "package field $field" grep -q "^$field" <<<"$fields"
  done
  contents=$(dpkg-deb --contents "$deb")
  for f in "${installed[@]}"; do check "package holds /usr/$f" grep -q " \./usr/$f\$" <<<"$contents"; done
  check "the game's package holds none of the kit" bash -c "! grep -qE ' \./usr/(include|lib)/' <<<'$contents'"
  check "the Debian changelog's last entry is this version" \
    test "$(dpkg-parsechangelog -l cmake/debian/changelog -SVersion)" = "$(dpkg-deb --field "$deb" Version)"
  # Its copyright carries LICENSE's text, line for line.
  dpkg-deb -x "$deb" "$work/game-root"
  check "the copyright file carries LICENSE" bash -c "diff <(sed -n '/^Copyright (c) /,\$p' LICENSE | tail -n +3) \
    <(sed -n '/^License: /,\$p' '$work/game-root/usr/share/doc/klinkum/copyright' | tail -n +2 | sed 's/^ //; s/^\.\$//')"
fi
if [ -n "$kit" ]; then
  fields=$(dpkg-deb --field "$kit")
  for field in "Package: libklinkum-door-dev" "Section: libdevel" "Source: klinkum" "Maintainer: ." "Description: ."; do
    check "package field $field" grep -q "^$field" <<<"$fields"
  done
  contents=$(dpkg-deb --contents "$kit")
  for f in include/klinkum/door.h include/klinkum/door/call.h "lib/$triplet/libklinkum-door.a" \
           "lib/$triplet/pkgconfig/klinkum-door.pc" "${kit_docs[@]}"; do
    check "package holds /usr/$f" grep -q " \./usr/$f\$" <<<"$contents"
  done
  # The kit as its package installs it, with the example door from its
  # documents: the stripped library still links, the pkg-config file in
  # the multiarch folder names the folders it is in.
  root=$work/kit-root
  dpkg-deb -x "$kit" "$root"
  export PKG_CONFIG_LIBDIR=$root/usr/lib/$triplet/pkgconfig PKG_CONFIG_SYSROOT_DIR=$root
  check "the package's pkg-config file names its library folder" bash -c \
    "pkg-config --libs klinkum-door | grep -qF -- '-L$root/usr/lib/$triplet '"
  hello_door "$root/usr/share/doc/libklinkum-door-dev/examples/hello-door" packaged
  unset PKG_CONFIG_LIBDIR PKG_CONFIG_SYSROOT_DIR
fi
for package in "$deb" "$kit"; do
  [ -n "$package" ] || continue
  # Exit status 1 is lintian's own failure, 2 a tag at --fail-on's levels.
  # (As root it says so on its error output.)
  lintian --fail-on error,warning "$package" >"$work/lintian.log" 2>/dev/null
  status=$?
  cat "$work/lintian.log"
  check "lintian ran on ${package##*/}" test "$status" -ne 1
  check "lintian: no error or warning in ${package##*/}" bash -c "[ '$status' -eq 0 ] && ! grep -qE '^[EW]: ' '$work/lintian.log'"
done
finish
