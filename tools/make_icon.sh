#!/bin/sh
# Builds tools/make_icon.cpp against the platform library of a build directory
# (default: build) and writes packaging/miran.png.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target miran_platform
out=$(mktemp -d)
g++ -std=c++20 -I"$root/src" "$root/tools/make_icon.cpp" "$build/src/platform/libmiran_platform.a" \
    "$build/src/numeric/libmiran_numeric.a" $(pkg-config --libs sdl2 freetype2 libpng) -o "$out/make_icon"
"$out/make_icon" "$root/packaging/miran.png"
rm -rf "$out"
