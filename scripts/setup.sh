#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds.
#   scripts/setup.sh BUILD-DIR [cmake args...]
# Extra packages for one caller (the fuzz build's clang) come in MIRAN_EXTRA_PACKAGES;
# MIRAN_JOBS caps the parallel compiles (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

install_only=false
if [ "${1:-}" = --install-only ]; then
  install_only=true
  shift
fi
build=${1:-build}
shift || true

packages=(build-essential cmake pkg-config libsdl2-dev libfreetype-dev libpng-dev libcli11-dev nlohmann-json3-dev libcairo2-dev libhwy-dev libeigen3-dev libnlopt-cxx-dev fonts-dejavu-core
  python3-dev pybind11-dev python3-numpy)
case " $* " in
  *" -DMIRAN_TESTS=OFF "*) ;;
  *) packages+=(libgtest-dev libgmock-dev libbenchmark-dev libxml2-utils desktop-file-utils clang-format clang-tidy nec2c python3-numpy python3-scipy
    python3-pytest python3-matplotlib python3-mypy zsh python3-pandas python3-scikit-rf) ;;
esac
# shellcheck disable=SC2206
packages+=(${MIRAN_EXTRA_PACKAGES:-})
# A build with the tests is a developer's: its warnings are errors, as in the
# test command, unless the arguments say otherwise.
strict=()
case " $* " in
  *" -DMIRAN_TESTS=OFF "* | *" -DMIRAN_WERROR="*) ;;
  *) strict=(-DMIRAN_WERROR=ON) ;;
esac

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=sudo
    else
      echo "These Debian packages are missing; install them as root, then run this again:" >&2
      echo "  apt-get install ${missing[*]}" >&2
      exit 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}
if $install_only; then
  # shellcheck disable=SC2206
  install_missing ${MIRAN_EXTRA_PACKAGES:-}
  exit 0
fi
install_missing "${packages[@]}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${strict[@]}" "$@" >/dev/null
cmake --build "$build" -j"${MIRAN_JOBS:-$(nproc)}"
