#!/usr/bin/env bash
# Every verb of velora, and its window's open on a virtual X server, on hostile settings files
# of 64 MiB: seconds per 10 MB and peak memory against the file's size.
# Usage: bench/bench_hostiles.sh [build folder] [bench_hostiles options, see bench_hostiles.cpp]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
shift || true
cmake --build "$build" -j2 --target bench_hostiles >/dev/null
unset QT_QPA_PLATFORM
exec xvfb-run -a -s "-noreset -screen 0 1024x768x24" "$build/bench/bench_hostiles" "$@"
