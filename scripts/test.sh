#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The C++ sources as .clang-format says, before anything is built.
scripts/check-format.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
# The window's QML module must lint clean: qmllint fails on any warning.
cmake --build "$BUILD_DIR" --target zavro_views_qmllint
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
# The Debian package of the tree just tested: its files, validators, install, and a link opened.
scripts/test-package.sh "$BUILD_DIR"
# The whole suite again, built with the address and undefined-behaviour sanitizers in a folder of
# its own. With g++, the compiler the program ships with: the coroutine faults it has shown are
# g++'s own, which a clang build does not have.
SANITIZE_BUILD_DIR="$BUILD_DIR-sanitize"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$SANITIZE_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
    -DZAVRO_SANITIZE=address,undefined -DZAVRO_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$SANITIZE_BUILD_DIR" --parallel "$(nproc)"
ctest --test-dir "$SANITIZE_BUILD_DIR" --output-on-failure --parallel "$(nproc)"
# Every seed of the fuzz targets once, built with clang and the sanitizers in a folder of its own.
FUZZ_BUILD_DIR="$BUILD_DIR-fuzz" scripts/fuzz.sh --regress
if [ -x scripts/test-windows.sh ]; then
    scripts/test-windows.sh
fi
