#!/usr/bin/env bash
# Builds a Release tree and runs the door benchmark: the probe door on a
# pseudo-terminal line next to a program that only polls and echoes, and
# what a key costs at the end of a long answer against one at its start.
# Extra arguments go to door_bench (e.g. --wait 20 --keys 200).
# `bench.sh league [--runs N] [--boards ...] [--rows ...]` runs the league
# benchmark instead: one league run as the boards and their rows grow.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build test bench
# -O2 as Debian builds its packages (GCC 12 at -O3 warns falsely in <string>).
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
if [ "${1:-}" = league ]; then
  shift
  cmake --build build-release -j "$(nproc)" --target league_bench
  exec build-release/bench/league_bench "$@"
fi
cmake --build build-release -j "$(nproc)" --target door_bench door_probe poll_echo
exec build-release/bench/door_bench --door build-release/tests/door_probe \
  --floor build-release/bench/poll_echo "$@"
