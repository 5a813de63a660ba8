#!/usr/bin/env bash
# Makes the plots the README shows (docs/plots/), with the batch mode's own
# commands as the README prints them: the dipole's impedance across its band
# (Smith chart, VSWR, return loss), the pyramidal horn's worked example and a
# horizontal dipole's elevation cuts over ground at four heights.
#   scripts/plots.sh [BUILD-DIR]     (default: build; the program is built first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target miran >/dev/null
miran=$(pwd)/$build/src/shell/miran
out=$(pwd)/docs/plots
mkdir -p "$out"
cd "$out"
"$miran" run dipole length_cm=15 radius_cm=0.01 --sweep freq_ghz=0.8:1.2:0.01 --format s1p \
  --plot dipole-smith.png >/dev/null
"$miran" run pyramidal-horn freq_ghz=10 e_plane_cm=10 h_plane_cm=12 length_cm=30 --plot pyramidal-horn.png >/dev/null
"$miran" run dipole freq_ghz=0.3 length_cm=48 radius_cm=0.1 modes=15 ground=perfect \
  --sweep height_cm=25:100:25 --table elevation --plot dipole-elevation.png >/dev/null
