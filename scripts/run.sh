#!/usr/bin/env bash
# Sets up, builds and launches the workbench in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build-run -DMIRAN_TESTS=OFF -DMIRAN_BENCH=OFF
exec build-run/src/shell/miran "$@"
