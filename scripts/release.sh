#!/usr/bin/env bash
# Builds the release files: the Debian package for each architecture a
# board runs, klinkum_<version>_<arch>.deb for amd64, arm64 and armhf, and
# klinkum-<version>-windows-x64.zip for Windows BBS software, in DIR
# (default dist/). Each target has a tree of its own under build-release/;
# the ARM and Windows ones are cross builds.
#   release.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-dist}")
bash scripts/deps.sh install cross windows
jobs=${JOBS:-$(nproc)}
# Debian's architecture and the toolchain file that builds for it (none: this machine).
targets=("amd64:" "arm64:aarch64-linux-gnu" "armhf:arm-linux-gnueabihf")
native=$(dpkg --print-architecture)
mkdir -p "$out"
for target in "${targets[@]}"; do
  arch=${target%%:*}
  toolchain=${target#*:}
  dir=build-release/$arch
  args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLINKUM_TESTS=OFF)
  if [ -n "$toolchain" ]; then
    args+=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$toolchain.cmake")
  elif [ "$arch" != "$native" ]; then
    echo "release: $arch needs a $arch machine (this one is $native)" >&2
    exit 1
  fi
  echo "== $arch"
  cmake -S . -B "$dir" "${args[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs" --target klinkum klinkum_manpage >/dev/null
  rm -rf "$dir/packages"
  (cd "$dir" && cpack -G DEB -B "$PWD/packages" >/dev/null)
  deb=$(ls "$dir"/packages/klinkum_*_"$arch".deb)
  [ "$(dpkg-deb --field "$deb" Architecture)" = "$arch" ] ||
    { echo "release: $deb is not for $arch" >&2; exit 1; }
  cp "$deb" "$out/"
  echo "$out/$(basename "$deb"): $(dpkg-deb --field "$deb" Depends)"
done

# Windows: the program, stripped (it links statically and needs only
# Windows' own DLLs), the README with the pages a Windows sysop needs and the
# licence as text files Notepad opens (CR LF, UTF-8
# with its byte-order mark for the few letters beyond ASCII), the examples
# the packages ship and a DOOR32.SYS as Windows BBS software writes it.
# Flat, to be unpacked into the door's own directory.
echo "== windows"
dir=build-release/windows
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLINKUM_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/x86_64-w64-mingw32.cmake" >/dev/null
cmake --build "$dir" -j "$jobs" --target klinkum >/dev/null
version=$(sed -n 's/^set(KLINKUM_VERSION \(.*\))$/\1/p' cmake/install.cmake)
stage=$dir/zip
rm -rf "$stage"
mkdir -p "$stage/examples"
# The same bytes from the same commit, whenever it is built: the program's
# header and the zip carry the commit's time (outside git: now).
epoch=$(git log -1 --format=%ct 2>/dev/null || date +%s)
SOURCE_DATE_EPOCH=$epoch x86_64-w64-mingw32-strip -o "$stage/klinkum.exe" "$dir/klinkum.exe"
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
{ printf '\xEF\xBB\xBF'; sed 's/\r$//; s/$/\r/' README.md doc/windows.md doc/door-entry.md doc/files.md; } >"$stage/README.txt"
crlf LICENSE "$stage/LICENSE.txt"
for f in doc/examples/*; do crlf "$f" "$stage/examples/${f##*/}"; done
crlf doc/windows/DOOR32.SYS "$stage/examples/DOOR32.SYS"
find "$stage" -exec touch -d "@$epoch" {} +
zipfile=$out/klinkum-$version-windows-x64.zip
rm -f "$zipfile"
(cd "$stage" && find . -type f | LC_ALL=C sort | sed 's|^\./||' | zip -X -q -9 "$zipfile" -@)

# What a sysop unpacks: these files and no others, a program that asks for
# no DLL beyond Windows' own and carries no debugging information.
fail() { echo "release: $zipfile: $*" >&2; exit 1; }
want=$( (echo klinkum.exe; echo README.txt; echo LICENSE.txt; echo examples/DOOR32.SYS
  for f in doc/examples/*; do echo "examples/${f##*/}"; done) | LC_ALL=C sort)
got=$(zip -sf "$zipfile" | sed -n 's/^  //p' | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "holds $(echo $got), not $(echo $want)"
dlls=$(x86_64-w64-mingw32-objdump -p "$stage/klinkum.exe" | sed -n 's/^\s*DLL Name: //p' |
  tr 'a-z' 'A-Z' | LC_ALL=C sort | tr '\n' ' ')
[ "$dlls" = "KERNEL32.DLL MSVCRT.DLL WS2_32.DLL " ] || fail "klinkum.exe imports $dlls"
! x86_64-w64-mingw32-objdump -h "$stage/klinkum.exe" | grep -q '\.debug' ||
  fail "klinkum.exe is not stripped"
for f in README.txt LICENSE.txt examples/DOOR32.SYS; do
  [ "$(grep -c $'\r$' "$stage/$f")" = "$(wc -l <"$stage/$f")" ] || fail "$f has lines without CR LF"
done
echo "$zipfile: $(zip -sf "$zipfile" | tail -n 1 | sed 's/^Total //'), klinkum.exe $(stat -c %s "$stage/klinkum.exe") bytes, imports $dlls"
