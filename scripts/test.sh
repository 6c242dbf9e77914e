#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
# The window's QML module must lint clean: qmllint fails on any warning.
cmake --build "$BUILD_DIR" --target zavro_views_qmllint
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
# The Debian package of the tree just tested: its files, validators, install, and a link opened.
scripts/test-package.sh "$BUILD_DIR"
# Every seed of the fuzz targets once, built with clang and the sanitizers in a folder of its own.
FUZZ_BUILD_DIR="$BUILD_DIR-fuzz" scripts/fuzz.sh --regress
if [ -x scripts/test-windows.sh ]; then
    scripts/test-windows.sh
fi
