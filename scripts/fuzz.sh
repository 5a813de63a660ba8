#!/usr/bin/env bash
# libFuzzer runs over every reader of outside input (clang from Debian).
#   scripts/fuzz.sh short        each target for a few seconds (the test command)
#   scripts/fuzz.sh long [SECS]  each target for SECS seconds (default 600)
# A crash leaves its input in fuzz/crashes/<target>/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-short}
secs=${2:-600}
[ "$mode" = short ] && secs=${MIRAN_FUZZ_SECONDS:-15}

# libFuzzer ships in the runtime package of the clang that Debian provides.
MIRAN_EXTRA_PACKAGES=clang scripts/setup.sh --install-only
clang_major=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
export MIRAN_EXTRA_PACKAGES="clang libclang-rt-${clang_major}-dev"
scripts/setup.sh build-fuzz -DMIRAN_FUZZ=ON -DMIRAN_TESTS=OFF -DMIRAN_BENCH=OFF \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null

# The fuzz build's undefined-behaviour checks recover by default; a report must fail the run.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

status=0
for target in build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds=fuzz/seeds/${name#fuzz_}
  corpus=$(mktemp -d)
  log=$(mktemp)
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  mkdir -p "fuzz/crashes/$name"
  echo "fuzz: $name for ${secs}s"
  if ! (cd "$corpus" && "$OLDPWD/$target" -max_total_time="$secs" -max_len=65536 -timeout=10 \
          -artifact_prefix="$OLDPWD/fuzz/crashes/$name/" -print_final_stats=0 "$corpus" \
          >"$log" 2>&1); then
    echo "fuzz: $name FAILED"; tail -40 "$log"; status=1
  else
    grep -E '^#[0-9]+' "$log" | tail -1 || true
  fi
  rm -rf "$corpus" "$log"
done
rmdir fuzz/crashes/* 2>/dev/null || true
exit $status
