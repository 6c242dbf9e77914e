#!/usr/bin/env bash
# Builds a release tree and makes the Debian package dist/zavro-downloader_<version>_amd64.deb.
# PACKAGE_BUILD_DIR names the build tree (default build-release); an existing tree of any build
# type is reused as it is, which is how the test command packages the tree it has just tested.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
PACKAGE_BUILD_DIR=${PACKAGE_BUILD_DIR:-build-release}
if [ ! -f "$PACKAGE_BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S . -B "$PACKAGE_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DZAVRO_BUILD_TESTS=OFF -DZAVRO_BUILD_BENCH=OFF
fi
cmake --build "$PACKAGE_BUILD_DIR" --parallel "$(nproc)"
mkdir -p dist
(cd "$PACKAGE_BUILD_DIR" && cpack -G DEB)
ls -l dist/*.deb
