#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are there:
# installs them when run as root, otherwise names the missing ones and stops.
set -euo pipefail
# libclang-rt-dev holds libFuzzer, only a recommendation of clang; man-db and
# dpkg-dev let the install check render the manual page and build the package.
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libvterm-dev faketime clang libclang-rt-dev
  man-db dpkg-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
