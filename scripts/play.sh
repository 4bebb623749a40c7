#!/usr/bin/env bash
# Builds the door and starts a local game for the sysop, in a data
# directory of its own (KLINKUM_DATA, default ~/.local/share/klinkum).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build
# A tree of its own without the tests, so that playing needs only the compiler.
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLINKUM_TESTS=OFF >/dev/null
cmake --build build-play -j "$(nproc)" --target klinkum
data=${KLINKUM_DATA:-$HOME/.local/share/klinkum}
mkdir -p "$data"
cd "$data"
exec "$OLDPWD/build-play/klinkum" LOCAL
