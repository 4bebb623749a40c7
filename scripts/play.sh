#!/usr/bin/env bash
# Builds the door and starts a local game for the sysop, in a data
# directory of its own (KLINKUM_DATA, default ~/.local/share/klinkum).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target klinkum
data=${KLINKUM_DATA:-$HOME/.local/share/klinkum}
mkdir -p "$data"
cd "$data"
exec "$OLDPWD/build/klinkum" LOCAL
