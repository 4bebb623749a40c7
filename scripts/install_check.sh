#!/usr/bin/env bash
# Installs into a temporary prefix and checks what a sysop gets: the program,
# the manual page (rendered without a warning) and the example files; what a
# door author gets: the door kit's library, headers and pkg-config file, with
# a door of its own built on them outside the source tree and run once as a
# BBS runs it; then builds the Debian package and checks its fields and
# contents.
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
check "build" quiet "$work/build.log" cmake --build "$build" -j 4 --target klinkum klinkum-door klinkum_manpage
prefix=$work/prefix
check "cmake --install" quiet "$work/install.log" cmake --install "$build" --prefix "$prefix"

examples=(enigma.cfg enigma-menu.hjson synchronet.cfg mystic.cfg pty.cfg windows.cfg)
installed=(bin/klinkum share/man/man6/klinkum.6.gz share/doc/klinkum/README.md share/doc/klinkum/LICENSE
  share/doc/klinkum/doc/install.md share/doc/klinkum/doc/synchronet.md)
for f in "${examples[@]}"; do installed+=("share/doc/klinkum/examples/$f"); done
for f in "${installed[@]}"; do check "installed $f" test -s "$prefix/$f"; done
check "bin/klinkum is executable" test -x "$prefix/bin/klinkum"
check "the installed program tells its version" bash -c "'$prefix/bin/klinkum' --version | grep -qx 'Klinkum V 2.0'"
check "the installed program's help names /DROP:" bash -c "'$prefix/bin/klinkum' --help | grep -qF '/DROP:path'"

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
cp -r examples/hello-door "$work/hello-src"
check "the example door configures" quiet "$work/hello-configure.log" cmake -S "$work/hello-src" -B "$work/hello-build"
check "the example door builds" quiet "$work/hello-build.log" cmake --build "$work/hello-build"
# Run as a BBS runs a door: a DOOR.SYS, the caller's line on a terminal
# (/FD), the drop file handed back at the end.
call=$work/hello-call
mkdir -p "$call"
cp doc/examples/pty.cfg "$call/DOOR.CFG"
cp dropfiles/testdata/door_sys_full.txt "$call/DOOR.SYS"
touch -d '1 hour ago' "$call/DOOR.SYS"
touch "$call/started"
(sleep 1; printf 'Blue\r'; sleep 0.5; printf '\r') |
  (cd "$call" && timeout 30 script -qec "'$work/hello-build/hello-door' DOOR.CFG /FD /DROP:DOOR.SYS" /dev/null) >"$call/screen" 2>&1
check "the example door greets the caller by name" grep -qaF "Hello, JOHN!" "$call/screen"
check "the example door takes the answer" grep -qaF "Blue it is." "$call/screen"
check "the example door shows the time left" grep -qaE "You have [0-9]+ minutes left\." "$call/screen"
check "the example door ends the call" grep -qaF "Thank you for using Hello Door" "$call/screen"
check "the example door hands DOOR.SYS back" test -n "$(find "$call/DOOR.SYS" -newer "$call/started")"
unset PKG_CONFIG_PATH

# The package: one command in the build tree.
check "cpack -G DEB" quiet "$work/cpack.log" bash -c "cd '$build' && cpack -G DEB -B '$work/package'"
deb=$(ls "$work"/package/klinkum_*.deb 2>/dev/null | head -n 1)
check "a .deb was built" test -n "$deb"
if [ -n "$deb" ]; then
  fields=$(dpkg-deb --field "$deb")
  for field in "Package: klinkum" "Section: games" "Depends: .*libc6" "Depends: .*libsodium23" "Maintainer: ." "Description: ."; do
    check "package field $field" grep -q "^$field" <<<"$fields"
  done
  contents=$(dpkg-deb --contents "$deb")
  for f in "${installed[@]}"; do check "package holds /usr/$f" grep -q " \./usr/$f\$" <<<"$contents"; done
fi
finish
