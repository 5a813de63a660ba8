#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build (with the layout
# check) followed by clang-tidy, the end-to-end and batch tests in a Debug build,
# every test under AddressSanitizer and UndefinedBehaviorSanitizer, then the short
# fuzz runs, then the program alone in plain Release builds with GCC (linked with
# LTO) and with clang, each free of warnings, the GCC one installed and packaged
# as a user gets it.
# MIRAN_JOBS caps the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${MIRAN_JOBS:-$(nproc)}
export MIRAN_JOBS=$jobs
started=$SECONDS
last=$SECONDS
# Each stage's time, for keeping the whole within its budget.
stage() {
  echo "test: $1 done in $((SECONDS - last)) s ($((SECONDS - started)) s in all)"
  last=$SECONDS
}

scripts/setup.sh build -DMIRAN_TESTS=ON -DMIRAN_BENCH=ON -DMIRAN_SANITIZE=OFF -DMIRAN_WERROR=ON
(cd build && ctest --output-on-failure --no-tests=error -j"$jobs")
stage "build and ctest"
scripts/tidy.sh build
stage "clang-tidy"

# Debug: the program and the tests that drive it whole (end-to-end, batch), the
# assertions on and nothing inlined away.
cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug -DMIRAN_TESTS=ON -DMIRAN_BENCH=OFF -DMIRAN_PYTHON=OFF \
  -DMIRAN_WERROR=ON >/dev/null
cmake --build build-debug -j"$jobs" --target miran miran_e2e_tests miran_batch_tests
(cd build-debug && ctest --output-on-failure --no-tests=error -j"$jobs" -L 'e2e|batch')
stage "Debug build, end-to-end and batch ctest"

# -O1 with line tables only: the sanitizers' usual level, their reports still name
# file and line, and the build takes 40 % less time than -O2 -g on two cores.
scripts/setup.sh build-asan -DMIRAN_TESTS=ON -DMIRAN_SANITIZE=ON -DMIRAN_BENCH=OFF -DMIRAN_WERROR=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure --no-tests=error -j"$jobs")
stage "sanitizer build and ctest"

scripts/fuzz.sh short
stage "fuzz build and short runs"

# What a packager types: no tests, no benchmarks, the compiler's own Release flags.
# GCC's build links with LTO, where a type defined twice under one name is an error
# (in a Debug build the linker may keep one constructor for both).
program_only=(-DCMAKE_BUILD_TYPE=Release -DMIRAN_TESTS=OFF -DMIRAN_BENCH=OFF -DMIRAN_WERROR=ON)
lto=(-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON -DCMAKE_CXX_FLAGS=-Werror=odr -DCMAKE_EXE_LINKER_FLAGS=-Werror=odr
  -DCMAKE_SHARED_LINKER_FLAGS=-Werror=odr)
scripts/setup.sh build-release "${program_only[@]}" "${lto[@]}"
tests/install/install_test.sh build-release
stage "Release LTO build, install and package"
MIRAN_EXTRA_PACKAGES=clang scripts/setup.sh build-clang "${program_only[@]}" -DCMAKE_CXX_COMPILER=clang++
stage "clang Release build"
