#!/usr/bin/env bash
# Makes sure the Debian packages a job needs are there: installs them when
# run as root, otherwise names the missing ones and stops.
#   deps.sh [build|test|fuzz|install|bench|cross|windows|league|all]... [package...]   (default: all)
set -euo pipefail
# libsodium signs and checks the league's packets.
build=(cmake g++ make libsodium-dev)
# chromium renders the web page of the top ten, zlib reads its screenshot;
# tmux is the second terminal the right-margin tests read back.
test=(pkg-config libgtest-dev libgmock-dev libvterm-dev faketime chromium zlib1g-dev tmux)
# libclang-rt-dev holds libFuzzer, only a recommendation of clang.
fuzz=(clang libclang-rt-dev)
# The install check renders the manual page, builds the Debian packages and
# has lintian check them.
install=(man-db dpkg-dev lintian)
# The benchmark counts the door's system calls per key.
bench=(strace)
# The ARM builds: the cross compilers, the user-mode emulator that runs
# their programs, and the target's own runtime libraries as multiarch
# packages (the emulator's dynamic loader and dpkg-shlibdeps read them),
# with the clock library the real-program tests preload and the signing
# library the league links.
cross=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user-static dpkg-dev)
for arch in arm64 armhf; do
  cross+=("libc6:$arch" "libstdc++6:$arch" "libgcc-s1:$arch" "libfaketime:$arch" "libsodium-dev:$arch")
done
# The Windows build: the cross compiler with the POSIX thread model (for
# std::thread and std::mutex), and the 64-bit loader its programs run in
# with Debian's `wine` starter. Installed without recommendations: wine
# recommends its 32-bit loader, which on a machine that knows armhf (the
# cross group) comes as wine32:armhf and takes the place of the starter's
# loader. zip packs the release file for Windows.
windows=(g++-mingw-w64-x86-64-posix wine64 wine zip)
# The league's test carries packets between boards with a real mailer.
league=(binkd)
packages=()
[ $# -eq 0 ] && set -- all
for want in "$@"; do
  case "$want" in
    build) packages+=("${build[@]}") ;;
    test) packages+=("${build[@]}" "${test[@]}") ;;
    fuzz) packages+=("${build[@]}" "${fuzz[@]}") ;;
    install) packages+=("${build[@]}" "${install[@]}") ;;
    bench) packages+=("${build[@]}" "${bench[@]}") ;;
    cross) packages+=("${build[@]}" "${test[@]}" "${cross[@]}") ;;
    windows) packages+=("${build[@]}" "${windows[@]}") ;;
    league) packages+=("${league[@]}") ;;
    all) packages+=("${build[@]}" "${test[@]}" "${fuzz[@]}" "${install[@]}" "${bench[@]}" "${cross[@]}" "${windows[@]}" "${league[@]}") ;;
    *) packages+=("$want") ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
# One package may be named by several groups.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # A package of another architecture (name:arch) needs dpkg to know it.
  for p in "${missing[@]}"; do
    [[ $p == *:* ]] || continue
    dpkg --print-foreign-architectures | grep -qx "${p#*:}" || dpkg --add-architecture "${p#*:}"
  done
  apt-get update -qq
  plain=() bare=()
  for p in "${missing[@]}"; do
    if [[ " ${windows[*]} " == *" $p "* ]]; then bare+=("$p"); else plain+=("$p"); fi
  done
  [ ${#plain[@]} -eq 0 ] || apt-get install -y -qq "${plain[@]}" >/dev/null
  [ ${#bare[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${bare[@]}" >/dev/null
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  echo "(after sudo dpkg --add-architecture ARCH for each name:ARCH among them)" >&2
  exit 1
fi
