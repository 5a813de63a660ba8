#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build and once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the short fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/setup.sh build -DMIRAN_TESTS=ON -DMIRAN_BENCH=ON -DMIRAN_SANITIZE=OFF
(cd build && ctest --output-on-failure --no-tests=error -j"$jobs")

scripts/setup.sh build-asan -DMIRAN_TESTS=ON -DMIRAN_SANITIZE=ON -DMIRAN_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure --no-tests=error -j"$jobs")

scripts/fuzz.sh short
