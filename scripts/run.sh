#!/usr/bin/env bash
# Tries Zavro Downloader without a store account: installs what is needed, builds the program
# and the demo store, starts the demo store on 127.0.0.1 and opens the demo purchase link
# zvrdl://demo-album/ in the program. With a display ($DISPLAY or $WAYLAND_DISPLAY) the window
# opens; without one the program downloads everything headless and exits.
#
#   scripts/run.sh                          the demo album (three tracks, cover, PDF booklet)
#   scripts/run.sh zvrdl://demo-multidisc/  the two-disc demo album instead
#   scripts/run.sh --format MP3             any other argument goes to the program
#
# Environment: ZAVRO_DATA_DIR  folder for everything of the run (default: run-data/ here)
#              BUILD_DIR       build folder (default: build)
#              BUILD_JOBS      parallel build jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

say() { printf '==> %s\n' "$*"; }
fail() {
    printf 'run.sh: %s\n' "$*" >&2
    exit 1
}

BUILD_DIR=${BUILD_DIR:-build}
BUILD_JOBS=${BUILD_JOBS:-$(nproc)}
RUN_DIR=${ZAVRO_DATA_DIR:-$ROOT/run-data}
mkdir -p "$RUN_DIR"
RUN_DIR=$(cd "$RUN_DIR" && pwd)
DATA_DIR=$RUN_DIR/data
MUSIC_DIR=$RUN_DIR/Music
STORE_OUT=$RUN_DIR/demo-store.out
STORE_LOG=$RUN_DIR/demo-store.log
mkdir -p "$DATA_DIR" "$MUSIC_DIR"

say "Checking the packages needed to build and run (scripts/install-deps.sh)"
scripts/install-deps.sh

say "Configuring the build in $BUILD_DIR/"
if ! cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$RUN_DIR/configure.log" 2>&1; then
    cat "$RUN_DIR/configure.log" >&2
    fail "configuring the build failed (the output is above and in $RUN_DIR/configure.log)"
fi

say "Building the program and the demo store (the first build takes a few minutes)"
cmake --build "$BUILD_DIR" --parallel "$BUILD_JOBS" --target zavro-downloader zavro-demo-store

APP=$BUILD_DIR/src/zavro-downloader
STORE=$BUILD_DIR/tools/demo-store/zavro-demo-store

say "Starting the demo store on 127.0.0.1 (its log: $STORE_LOG)"
STORE_PID=
stop_store() {
    if [ -n "$STORE_PID" ] && kill -0 "$STORE_PID" 2>/dev/null; then
        kill "$STORE_PID" 2>/dev/null || true
        wait "$STORE_PID" 2>/dev/null || true
    fi
}
trap stop_store EXIT
trap 'exit 130' INT TERM
"$STORE" --port 0 >"$STORE_OUT" 2>"$STORE_LOG" &
STORE_PID=$!

# The store prints its address once it serves; the first start also makes the demo audio.
BASE_URL=
for _ in $(seq 1 600); do
    BASE_URL=$(sed -n 's/^BASE_URL //p' "$STORE_OUT")
    [ -n "$BASE_URL" ] && break
    if ! kill -0 "$STORE_PID" 2>/dev/null; then
        cat "$STORE_LOG" >&2
        fail "the demo store stopped before it was ready (its log is above)"
    fi
    sleep 0.2
done
[ -n "$BASE_URL" ] || fail "the demo store did not start within 2 minutes (see $STORE_LOG)"
say "The demo store serves at $BASE_URL"

# The demo link, unless the arguments bring a link of their own.
LINK=zvrdl://demo-album/
for arg in "$@"; do
    case $arg in zvrdl://*) LINK= ;; esac
done

ARGS=(--data-dir "$DATA_DIR" --store-url "$BASE_URL")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    MODE=window
    say "Opening the window with ${LINK:-your link}: choose a format and a folder, then start the download"
    say "(the folder $MUSIC_DIR is ready for it); close the window when you are done"
else
    MODE=headless
    ARGS+=(--headless --dest "$MUSIC_DIR")
    say "No display found: downloading ${LINK:-your link} without a window into $MUSIC_DIR"
fi

set +e
"$APP" "${ARGS[@]}" "$@" ${LINK:+"$LINK"}
STATUS=$?
set -e
stop_store

# An indented listing of a folder, with file sizes.
show_tree() {
    (
        cd "$1"
        find . -mindepth 1 | LC_ALL=C sort | while IFS= read -r path; do
            rel=${path#./}
            slashes=${rel//[^\/]/}
            indent=$(printf '%*s' $((${#slashes} * 4)) '')
            if [ -d "$path" ]; then
                printf '    %s%s/\n' "$indent" "${rel##*/}"
            else
                printf '    %s%s  (%s)\n' "$indent" "${rel##*/}" "$(numfmt --to=iec --suffix=B "$(stat -c %s "$path")")"
            fi
        done
    )
}

echo
if [ "$STATUS" -eq 0 ]; then
    say "Zavro Downloader finished."
else
    say "Zavro Downloader ended with exit status $STATUS (the program's log: $DATA_DIR/logs.txt)"
fi
if [ -n "$(ls -A "$MUSIC_DIR")" ]; then
    say "The downloaded music is in $MUSIC_DIR:"
    show_tree "$MUSIC_DIR"
elif [ "$MODE" = window ]; then
    say "Nothing was saved in $MUSIC_DIR: the files are in the folder you chose in the window."
else
    say "Nothing was downloaded into $MUSIC_DIR."
fi
say "The program's settings, download history and log are in $DATA_DIR"
exit "$STATUS"
