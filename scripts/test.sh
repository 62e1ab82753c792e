#!/usr/bin/env bash
# Installs what is missing, builds Velora and runs every test through CTest, then the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
./scripts/build.sh
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
# Then each fuzzer for 30 seconds, in a build of its own (build-fuzz/): a finding fails the run.
./scripts/fuzz.sh 30
