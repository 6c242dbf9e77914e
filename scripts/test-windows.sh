#!/usr/bin/env bash
# Builds the Windows platform layer and its tests with the mingw-w64 cross compiler and runs them
# under wine. The wine prefix lives in the build folder, so nothing outside it is touched, and one
# wine server is kept running for the whole test run instead of being started by every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${WINDOWS_BUILD_DIR:-${BUILD_DIR:-build}-windows}
mkdir -p "$BUILD_DIR"
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)

cmake -S src/platform/windows -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

# No Qt for mingw-w64 comes with the packages, so the Qt adapter of the layer is not linked here;
# it is compiled for Windows against the Linux Qt headers instead, which catches what would break
# its build on Windows.
# The same goes for the child processes' Windows priority class and the store's file writes (no
# fsync, no exchange of two names in one step there).
QT_HEADERS=$(qmake6 -query QT_INSTALL_HEADERS)
QCORO_HEADERS=/usr/include/qcoro6
for source in src/platform/windows/platform_windows_qt.cpp src/platform/platform.cpp \
    src/core/ffmpeg/child_process.cpp src/core/storage/local_store.cpp; do
    x86_64-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -Wall -Wextra -Werror -DUNICODE -D_UNICODE \
        -Isrc -isystem "$QT_HEADERS" -isystem "$QT_HEADERS/QtCore" -isystem "$QT_HEADERS/QtNetwork" \
        -isystem "$QT_HEADERS/QtConcurrent" \
        -isystem "$QCORO_HEADERS" -isystem "$QCORO_HEADERS/qcoro" -isystem "$QCORO_HEADERS/QCoro" "$source"
done

export WINEPREFIX="$BUILD_DIR/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
export LANG=C.UTF-8
# No Mono or Gecko install prompts, and no windows on whatever display happens to be there.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# The persistent server first, so that wineboot and every test use it.
mkdir -p "$WINEPREFIX"
wineserver -p
# Stops only the server of this prefix (and what runs in it).
trap 'wineserver -k 2>/dev/null || true' EXIT
# Boots the prefix (creating it the first time) and starts wine's own background processes now,
# with their output in a log: started by the first test instead, they would inherit that test's
# output pipe and CTest would wait for them until the test's time runs out.
boot=()
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    boot=(--init)
fi
if ! wineboot "${boot[@]}" </dev/null >"$BUILD_DIR/wineboot.log" 2>&1; then
    cat "$BUILD_DIR/wineboot.log"
    exit 1
fi

ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
