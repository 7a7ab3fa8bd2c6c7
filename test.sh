#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test.
#   ./test.sh              release build in build/
#   ./test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   ./test.sh --werror     compiler warnings are errors (also ZEM_WERROR=ON), as in CI
#   ./test.sh --offline    no package check or installation (also ZEM_OFFLINE=1)
# ZEM_JOBS sets the number of parallel build and test jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")"

builddir=build
cmake_args=()
werror=${ZEM_WERROR:-OFF}
for arg in "$@"; do
    case "$arg" in
    --sanitize)
        builddir=build-asan
        cmake_args+=(-DZEM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
        ;;
    --werror) werror=ON ;;
    --offline) export ZEM_OFFLINE=1 ;;
    *)
        echo "usage: $0 [--sanitize] [--werror] [--offline]" >&2
        exit 2
        ;;
    esac
done
cmake_args+=(-DZEM_WERROR="$werror")

bash scripts/setup-deps.sh
jobs=${ZEM_JOBS:-$(nproc)}
cmake -S . -B "$builddir" "${cmake_args[@]}"
cmake --build "$builddir" -j "$jobs"
cd "$builddir"
ctest --output-on-failure -j "$jobs"
