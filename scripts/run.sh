#!/usr/bin/env bash
# Sets up, builds and launches the workbench in a window, in a working folder
# of the user's: the current folder, or work/ when that is inside the
# repository (the program reads and writes its files in the folder it starts in).
set -euo pipefail
start=$(pwd -P)
repo=$(cd "$(dirname "$0")/.." && pwd -P)
cd "$repo"
scripts/setup.sh build-run -DMIRAN_TESTS=OFF -DMIRAN_BENCH=OFF
case "$start/" in
  "$repo"/*) folder=$repo/work ;;
  *) folder=$start ;;
esac
mkdir -p "$folder"
echo "MIRAN works in $folder: settings, pattern, coefficient and matrix files and screen prints go there."
cd "$folder"
exec "$repo/build-run/src/shell/miran" "$@"
