#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test.
#   ./test.sh              release build in build/
#   ./test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
cd "$(dirname "$0")"

builddir=build
cmake_args=()
if [ "${1:-}" = "--sanitize" ]; then
    builddir=build-asan
    cmake_args+=(-DZEM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi

bash scripts/setup-deps.sh
jobs=$(nproc)
cmake -S . -B "$builddir" "${cmake_args[@]}"
cmake --build "$builddir" -j "$jobs"
cd "$builddir"
ctest --output-on-failure -j "$jobs"
