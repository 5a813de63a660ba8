#!/usr/bin/env bash
# clang-tidy with the tree's .clang-tidy over every source of src/, from the
# compile commands of a configured build (default: build).
#   scripts/tidy.sh [BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: no $build/compile_commands.json; configure that build first (scripts/setup.sh $build)" >&2
  exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The compile commands are GCC's; clang-tidy need not know each of its warning flags.
if run-clang-tidy -p "$build" -j "${MIRAN_JOBS:-$(nproc)}" -quiet -extra-arg=-Wno-unknown-warning-option \
  "$PWD/src/" >"$log" 2>&1; then
  echo "tidy: clean"
else
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E ": (error|warning):" | sed "s|$PWD/||" | sort -u >&2
  echo "tidy: the findings above" >&2
  exit 1
fi
