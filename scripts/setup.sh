#!/usr/bin/env bash
# Installs what the build needs (skipped when it is all present) and builds the tree.
# Sourced by scripts/run and scripts/test.
#   CONCHIVA_JOBS=N        compile jobs (default: one per processor)
#   CONCHIVA_SANITIZE=1    address and undefined-behaviour sanitizers, built into build-sanitize/
#   CONCHIVA_WERROR=1      warnings are errors (CI)
#   CONCHIVA_BUILD_DIR     another build folder
# A script that needs only part of the tree sets BUILD_TARGETS (an array of build targets) first;
# without it everything is built.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SANITIZE=${CONCHIVA_SANITIZE:-0}
# The sanitizer build has a folder of its own: its settings never reach the plain build.
if [ "$SANITIZE" = 1 ]; then default_dir=$ROOT/build-sanitize; else default_dir=$ROOT/build; fi
BUILD_DIR=${CONCHIVA_BUILD_DIR:-$default_dir}
JOBS=${CONCHIVA_JOBS:-$(nproc)}

PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-webengine-dev libsqlcipher-dev libssl-dev
          libboost-context-dev libxcb1-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
          fonts-dejavu-core fonts-liberation2 imagemagick poppler-utils openssl clang-format
          openbox x11-utils xdotool wmctrl qt6-translations-l10n)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

on_off() { if [ "${1:-0}" = 1 ]; then echo ON; else echo OFF; fi; }
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${CONCHIVA_BUILD_TYPE:-RelWithDebInfo}" \
    -DCONCHIVA_SANITIZE="$(on_off "$SANITIZE")" -DCONCHIVA_WERROR="$(on_off "${CONCHIVA_WERROR:-0}")" >/dev/null
if [ -n "${BUILD_TARGETS+set}" ]; then
    cmake --build "$BUILD_DIR" -j "$JOBS" --target "${BUILD_TARGETS[@]}"
else
    cmake --build "$BUILD_DIR" -j "$JOBS"
fi

# The web view's renderer refuses its sandbox for root, and there is no GPU here.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
