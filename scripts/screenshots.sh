#!/usr/bin/env bash
# Renders the program's screens to PNG files in docs/screenshots/ (or the folder given): the
# splash, the main window with an empty queue (also while the history is read), with the
# awaiting overlay, the downloads screen running, paused and scrolled to its end, the dialogs
# for an unopened folder and a purchase that could not be fetched, and each section of the
# settings page, light and dark, in English, German and Japanese.
# THEME_TILES=1 also remakes the settings page's theme tiles (src/assets/images/*_mode.png) from
# the empty window's pictures; build again afterwards to see them on the page.
# The real QML and services run on Qt's offscreen platform against the demo store, so no
# display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:-docs/screenshots}
BUILD_DIR=${BUILD_DIR:-build}
scripts/install-deps.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target zavro-screenshots zavro-demo-store

STORE_LOG=$(mktemp)
cleanup() {
    [ -n "${STORE_PID:-}" ] && kill "$STORE_PID" 2>/dev/null || true
    rm -f "$STORE_LOG"
}
trap cleanup EXIT
"$BUILD_DIR"/tools/demo-store/zavro-demo-store >"$STORE_LOG" 2>&1 &
STORE_PID=$!
for _ in $(seq 1 600); do
    grep -q '^BASE_URL ' "$STORE_LOG" && break
    kill -0 "$STORE_PID" 2>/dev/null || { cat "$STORE_LOG" >&2; exit 1; }
    sleep 0.1
done
BASE_URL=$(sed -n 's/^BASE_URL //p' "$STORE_LOG" | head -n1)
[ -n "$BASE_URL" ] || { echo "screenshots.sh: the demo store did not start" >&2; exit 1; }

TILES=()
[ "${THEME_TILES:-0}" = 1 ] && TILES=(--theme-tiles src/assets/images)
QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 "$BUILD_DIR"/tools/screenshots/zavro-screenshots \
    --store-url "$BASE_URL" "${TILES[@]}" "$OUT"
