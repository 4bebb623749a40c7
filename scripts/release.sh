#!/usr/bin/env bash
# Builds the release files: the Debian package for each architecture a
# board runs, klinkum_<version>_<arch>.deb for amd64, arm64 and armhf,
# in DIR (default dist/). Each architecture has a tree of its own under
# build-release/; the ARM ones are cross builds.
#   release.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-dist}")
bash scripts/deps.sh install cross
jobs=$(nproc)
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
