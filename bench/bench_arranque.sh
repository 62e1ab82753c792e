#!/usr/bin/env bash
# Times velora's start-up to its first shown window against a bare Qt window with the same
# widgets, and with 10,000 programs in its settings file, each run a whole process on a
# virtual X server. Usage: bench/bench_arranque.sh [build folder] [Google Benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
shift || true
cmake --build "$build" -j2 --target velora ventana_desnuda bench_arranque >/dev/null
# Qt's own choice of platform is left alone: with DISPLAY set, velora takes X11 by itself.
unset QT_QPA_PLATFORM
exec xvfb-run -a -s "-noreset -screen 0 1024x768x24" "$build/bench/bench_arranque" "$@"
