#!/usr/bin/env bash
# Makes the plots the README shows (docs/plots/), with the batch mode's own
# commands as the README prints them: the dipole's impedance across its band
# (Smith chart, VSWR, return loss), the pyramidal horn's worked example (its cuts,
# and its far field as a surface) and a horizontal dipole's elevation cuts over
# ground at four heights; and the guide's designs to a goal (docs/guide.md, "Design
# to a goal") with their search and spreads.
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
"$miran" run pyramidal-horn freq_ghz=10 e_plane_cm=10 h_plane_cm=12 length_cm=30 --plot pyramidal-horn-3d.png \
  --plot-style 3d >/dev/null
"$miran" run dipole freq_ghz=0.3 length_cm=48 radius_cm=0.1 modes=15 ground=perfect \
  --sweep height_cm=25:100:25 --table elevation --plot dipole-elevation.png >/dev/null
"$miran" optimize yagi freq_ghz=0.145 directors=4 radius_cm=.5 modes=3 \
  reflector_length_cm=104 fed_length_cm=97 fed_spacing_cm=40 \
  director1_length_cm=92 director1_spacing_cm=30 director2_length_cm=91 director2_spacing_cm=45 \
  director3_length_cm=90 director3_spacing_cm=50 director4_length_cm=89 director4_spacing_cm=50 \
  --vary reflector_length_cm=95:115 --vary fed_length_cm=85:110 --vary fed_spacing_cm=15:60 \
  --vary director1_length_cm=80:100 --vary director1_spacing_cm=10:60 \
  --vary director2_length_cm=80:100 --vary director2_spacing_cm=15:70 \
  --vary director3_length_cm=80:100 --vary director3_spacing_cm=15:70 \
  --vary director4_length_cm=80:100 --vary director4_spacing_cm=15:70 \
  --goal max:forward_gain_db --goal 'front_to_back_db>=20' --goal 'vswr<=1.5' \
  --band freq_ghz=0.144:0.146:0.0005 --max-evals 3000 --plot optimize-yagi.png >/dev/null
"$miran" optimize rect-patch width_cm=3.7 eps_r=4.4 height_cm=.16 centre_freq_ghz=2.45 \
  --vary length_cm=2.5:3.2:2.9 --vary probe_cm=0:1:.5 \
  --goal 'impedance.zin_re_ohm[4]=50' --goal 'impedance.zin_im_ohm[4]=0' --plot optimize-patch.png >/dev/null
"$miran" tolerance microstrip eps_r=4.4 height_cm=.16 width_cm=.3059 \
  --scatter width_cm=+-0.002 --scatter eps_r=+-2%:normal --samples 2000 \
  --goal 'z0_ohm>=49' --goal 'z0_ohm<=51' --plot tolerance-microstrip.png >/dev/null
