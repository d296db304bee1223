#!/usr/bin/env bash
# Configures and builds one build tree.
# usage: tools/build.sh BUILD_DIR [extra cmake arguments...]
# With KOLM_BUILD_TARGETS set (names separated by blanks), only those targets
# and what they need are built; otherwise everything, tests included.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$dir" "${generator[@]}" "$@"
else
  cmake -S "$here" -B "$dir" "$@"
fi
targets=()
for t in ${KOLM_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
