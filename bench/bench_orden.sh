#!/usr/bin/env bash
# Times `velora lista` on ten programs against a bare Qt Core program, runs alternating, and
# prints the medians and their ratios. Usage: bench/bench_orden.sh [build folder] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" -j2 --target velora orden_desnuda bench_orden >/dev/null
exec "$build/bench/bench_orden" "${2:-31}"
