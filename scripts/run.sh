#!/usr/bin/env bash
# Installs what is missing, builds Velora into build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh build
./scripts/build.sh
exec ./build/velora
