#!/usr/bin/env bash
# Sets up, builds and runs every test of Vantrel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j2 --timeout 600
