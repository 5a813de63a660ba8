#!/bin/sh
# Builds tools/make_images.cpp against the platform library of a build
# directory (default: build) and writes data/BAR.SCR and data/XHAIR.SCR.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target miran_platform
out=$(mktemp -d)
g++ -std=c++20 -I"$root/src" "$root/tools/make_images.cpp" "$build/src/platform/libmiran_platform.a" \
    $(pkg-config --libs sdl2 freetype2 libpng) -o "$out/make_images"
"$out/make_images" "$root/data"
rm -rf "$out"
