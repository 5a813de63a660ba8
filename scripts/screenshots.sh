#!/usr/bin/env bash
# Makes the user guide's screenshots (docs/images/): the main menu and a
# submenu, then every acceptance case (the worked example of one menu item,
# tests/e2e/acceptance/) run headless, each snapshot it asks for becoming
# docs/images/<case>-<N>.png when docs/guide.md shows it.
#   scripts/screenshots.sh [BUILD-DIR]     (default: build; the program is built first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target miran >/dev/null
miran=$(pwd)/$build/src/shell/miran
cases=tests/e2e/acceptance
out=$(pwd)/docs/images
# A fixed working folder, so the Directory screen shows the same name each time.
base=${TMPDIR:-/tmp}/miran-guide
mkdir -p "$out"
rm -f "$out"/*.png

# run NAME KEYS-FILE [FILES-DIR]: the keys in a fresh working folder, the snapshots as NAME-N.png.
run() {
  rm -rf "$base"
  mkdir -p "$base/work"
  [ -n "${3:-}" ] && [ -d "$3" ] && cp -r "$3/." "$base/work/"
  # Comment lines are the case's notes, not keys.
  grep -v '^#' "$2" >"$base/keys.txt" || true
  (cd "$base/work" && "$miran" --headless --keys "$base/keys.txt" --snap-dir "$base/snaps" >/dev/null)
  local count n
  count=$(grep -o '<Snap>' "$base/keys.txt" | wc -l)
  for n in $(seq 1 "$count"); do
    cp "$base/snaps/snap-$(printf %03d "$n").png" "$out/$1-$n.png"
  done
}

printf '<Snap><Enter><Snap><Esc><Esc>' >"$base.menu.keys"
run menu "$base.menu.keys"
rm -f "$base.menu.keys"
for keys in "$cases"/*.keys; do
  name=$(basename "$keys" .keys)
  run "$name" "$keys" "$cases/$name.files"
done
rm -rf "$base"
# Only what the guide shows is kept.
for f in "$out"/*.png; do
  grep -qF "images/$(basename "$f")" docs/guide.md || rm "$f"
done
echo "screenshots: $(ls "$out"/*.png | wc -l) images in docs/images"
