#!/usr/bin/env bash
# Configures Velora in build/ and builds the program, with its window's module: what run.sh
# needs. test.sh builds the rest (tests, benchmarks, icons, manual page).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build -j"$(nproc)" --target velora
