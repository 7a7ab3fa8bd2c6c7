#!/usr/bin/env bash
# Builds the programs and the benchmark programs (release) and runs every benchmark.
#   bench/run.sh [--quick] [--runs N] [--only startup,cpu,hover,editor,memory,cli,reload,system]
# make_jet_scene, which writes the Jet scene for the cli figures, comes with the tests (BUILD_TESTING).
# --quick samples memory for 60 s instead of 10 minutes. ZEM_BENCH_BUILD_DIR picks the build folder.
# For the two-core figures: taskset -c 2,3 bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

builddir=${ZEM_BENCH_BUILD_DIR:-build-bench}
bash scripts/setup-deps.sh
# The idle figure is measured beside conky showing as many clocks.
command -v conky > /dev/null || apt-get install -y conky-std || echo "bench: conky-std not installed; its figure is left out"
cmake -S . -B "$builddir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$builddir" -j "$(nproc)" --target ZEMDSK ZEMEdit zem_bench_scene zem_bench_floor zem_bench_editor \
    zem_bench_hover zem_bench_reload zemscene make_jet_scene
exec python3 bench/bench.py --build-dir "$builddir" "$@"
