#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target zavro-downloader
DATA_DIR=${ZAVRO_DATA_DIR:-$PWD/run-data}
exec "$BUILD_DIR/src/zavro-downloader" --data-dir "$DATA_DIR" "$@"
