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
# A key script is the user's, named from where they stand; what the program
# writes (snapshots too) goes to the working folder.
args=()
while [ $# -gt 0 ]; do
  if [ "$1" = --keys ] && [ $# -gt 1 ]; then
    case $2 in /*) args+=("$1" "$2") ;; *) args+=("$1" "$start/$2") ;; esac
    shift 2
  else
    args+=("$1")
    shift
  fi
done
echo "MIRAN works in $folder: settings, pattern, coefficient and matrix files and screen prints go there."
cd "$folder"
exec "$repo/build-run/src/shell/miran" ${args[@]+"${args[@]}"}
