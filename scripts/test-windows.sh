#!/usr/bin/env bash
# The Windows tests, under wine:
#   wine_platform_layer   the Win32 platform layer and its tests, cross-built with mingw-w64
#   the whole program, cross-built by scripts/build-windows.sh against the Qt for mingw of the
#   shared toolchains folder (skipped, loudly, where that folder is absent) and deployed by
#   scripts/deploy-windows.sh:
#   wine_headless_end_to_end  the demo store on loopback; the Windows program, headless,
#                             installs ffmpeg from the archive the store serves, downloads,
#                             converts to FLAC and MP3 and tags; checked from Linux against
#                             the Linux program's run of the same purchases
#   wine_windows_integration  the real program's window: the link scheme and start-with-Windows
#                             registry entries it writes, a second start handing its link over,
#                             the theme taken from the registry
#   wine_window_pictures      the window rendered by the Windows build (splash, awaiting overlay,
#                             downloads, settings; light and dark; English and Japanese);
#                             WINDOWS_SCREENSHOTS_OUT=docs/screenshots keeps them there
# The wine prefix lives in the build folder, so nothing outside it is touched, and one wine
# server runs for the whole test run instead of being started by every test.
set -euo pipefail
cd "$(dirname "$0")/.."
T_START=$SECONDS
scripts/install-deps.sh
BUILD_DIR=${WINDOWS_BUILD_DIR:-${BUILD_DIR:-build}-windows}
LINUX_BUILD_DIR=${LINUX_BUILD_DIR:-${BUILD_DIR%-windows}}
[ "$LINUX_BUILD_DIR" != "$BUILD_DIR" ] || LINUX_BUILD_DIR=build
mkdir -p "$BUILD_DIR"
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
export WINDOWS_APP_BUILD_DIR=${WINDOWS_APP_BUILD_DIR:-$BUILD_DIR-app}
JOBS=${JOBS:-$(nproc)}
export JOBS
# Every wine run ends within this many seconds, whatever it does.
WINE_TIMEOUT=${WINE_TIMEOUT:-300}

cmake -S src/platform/windows -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" -DCMAKE_BUILD_TYPE=Release
if [ -x /work/bin/build ]; then GATE=(/work/bin/build); else GATE=(); fi
"${GATE[@]}" cmake --build "$BUILD_DIR" --parallel "$JOBS"

# The Qt adapter of the layer is also compiled for Windows against the Linux Qt headers, which
# catches what would break its build on Windows even where the Qt for mingw is absent.
# The same goes for the child processes' Windows priority class and the store's file writes (no
# fsync, no exchange of two names in one step there).
QT_HEADERS=$(qmake6 -query QT_INSTALL_HEADERS)
QCORO_HEADERS=/usr/include/qcoro6
for source in src/platform/windows/platform_windows_qt.cpp src/platform/platform.cpp \
    src/ffmpeg/child_process.cpp src/storage/local_store.cpp; do
    x86_64-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -Wall -Wextra -Werror -DUNICODE -D_UNICODE \
        -Isrc -isystem "$QT_HEADERS" -isystem "$QT_HEADERS/QtCore" -isystem "$QT_HEADERS/QtNetwork" \
        -isystem "$QT_HEADERS/QtConcurrent" \
        -isystem "$QCORO_HEADERS" -isystem "$QCORO_HEADERS/qcoro" -isystem "$QCORO_HEADERS/QCoro" "$source"
done

# The whole program needs the shared toolchains folder (the Qt for mingw, the Windows ffmpeg).
WHOLE=1
if ! TOOLCHAINS=$(scripts/build-windows.sh --print-toolchains 2>/dev/null); then
    WHOLE=0
    cat >&2 <<'NOTE'
################################################################################################
test-windows: NO SHARED TOOLCHAINS FOLDER (qt6.4.2-mingw64.tar.xz, ffmpeg-win64-minimal.zip).
test-windows: the whole program is NOT built for Windows and NOT tested under wine here; only
test-windows: the platform layer is. Set ZAVRO_TOOLCHAINS to the folder to test everything.
################################################################################################
NOTE
fi
if [ "$WHOLE" = 1 ]; then
    FFMPEG_ZIP=$TOOLCHAINS/ffmpeg-win64-minimal.zip
    FFMPEG_SHA=$(awk '$2 == "ffmpeg-win64-minimal.zip" { print $1 }' "$TOOLCHAINS/SHA256SUMS")
    t=$SECONDS
    # The test build pins the archive the demo store serves, as a release pins the published one.
    scripts/build-windows.sh -DZAVRO_FFMPEG_ARCHIVE_SHA256="$FFMPEG_SHA"
    scripts/deploy-windows.sh
    echo "test-windows: the Windows program built and deployed in $((SECONDS - t)) s"
    # The Linux side: the demo store, and the Linux program whose run the Windows one must match.
    t=$SECONDS
    cmake -S . -B "$LINUX_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    "${GATE[@]}" cmake --build "$LINUX_BUILD_DIR" --parallel "$JOBS" --target zavro-downloader zavro-demo-store
    echo "test-windows: the Linux program and demo store built in $((SECONDS - t)) s"
    APP=$(cd "$WINDOWS_APP_BUILD_DIR/deploy/zavro-downloader" && pwd)
    cp "$WINDOWS_APP_BUILD_DIR/tools/screenshots/zavro-screenshots.exe" "$APP/"
fi

export WINEPREFIX="$BUILD_DIR/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
export LANG=C.UTF-8
# No Mono or Gecko install prompts; and a crashing program ends instead of waiting in wine's
# debugger until its time runs out.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY

PIDS=()
cleanup() {
    wineserver -k 2>/dev/null || true
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# Windows of the program go to an X server of this run only, which wine's own processes must
# know from the start: it comes before the wine server.
if [ "$WHOLE" = 1 ]; then
    Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp >"$BUILD_DIR/xvfb.display" 2>"$BUILD_DIR/xvfb.log" &
    PIDS+=($!)
    for _ in $(seq 1 100); do [ -s "$BUILD_DIR/xvfb.display" ] && break; sleep 0.1; done
    [ -s "$BUILD_DIR/xvfb.display" ] || { cat "$BUILD_DIR/xvfb.log"; exit 1; }
    export DISPLAY=":$(head -n1 "$BUILD_DIR/xvfb.display")"
fi

# The persistent server first, so that wineboot and every test use it.
mkdir -p "$WINEPREFIX"
wineserver -p
# Boots the prefix (creating it the first time) and starts wine's own background processes now,
# with their output in a log: started by the first test instead, they would inherit that test's
# output pipe and CTest would wait for them until the test's time runs out.
boot=()
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    boot=(--init)
fi
if ! timeout "$WINE_TIMEOUT" wineboot "${boot[@]}" </dev/null >"$BUILD_DIR/wineboot.log" 2>&1; then
    cat "$BUILD_DIR/wineboot.log"
    exit 1
fi

FAILED=()
step() { # name command...: runs one named step, records its result and time
    local name=$1 t=$SECONDS
    shift
    echo "=== $name"
    if "$@"; then
        echo "=== $name: passed in $((SECONDS - t)) s"
    else
        echo "=== $name: FAILED after $((SECONDS - t)) s"
        FAILED+=("$name")
    fi
}

wine_platform_layer() {
    ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS"
}
step wine_platform_layer wine_platform_layer

if [ "$WHOLE" = 1 ]; then
    # shellcheck source=tests/windows/wine_steps.sh
    . tests/windows/wine_steps.sh
    wine_gui_environment
    step wine_headless_end_to_end wine_headless_end_to_end
    step wine_windows_integration wine_windows_integration
    step wine_window_pictures wine_window_pictures
fi

echo "test-windows: $((SECONDS - T_START)) s in all"
if [ ${#FAILED[@]} -gt 0 ]; then
    echo "test-windows: FAILED: ${FAILED[*]}"
    exit 1
fi
