#!/usr/bin/env bash
# Tries Zavro Downloader without a store account: installs what is needed, builds the program
# and the demo store, starts the demo store on 127.0.0.1 and opens the demo purchase link
# zvrdl://demo-album/ in the program. With a display ($DISPLAY or $WAYLAND_DISPLAY) the window
# opens; without one (or with --headless) the program downloads everything and exits.
#
#   scripts/run.sh                          the demo album (three tracks, cover, PDF booklet)
#   scripts/run.sh zvrdl://demo-multidisc/  the two-disc demo album instead
#   scripts/run.sh --format MP3             any other argument goes to the program
#
# Environment: ZAVRO_DATA_DIR  folder for everything of the run (default: run-data/ here)
#              BUILD_DIR       build folder (default: build)
#              BUILD_JOBS      parallel build jobs (default: all cores)
#
# Everything runs inside main, so bash has read the whole file before it starts: editing or
# pulling this script while a run is open cannot change what that run does.
set -euo pipefail

say() { printf '==> %s\n' "$*"; }
fail() {
    printf 'run.sh: %s\n' "$*" >&2
    exit 1
}

STORE_PID=
stop_store() {
    if [ -n "$STORE_PID" ] && kill -0 "$STORE_PID" 2>/dev/null; then
        kill "$STORE_PID" 2>/dev/null || true
        wait "$STORE_PID" 2>/dev/null || true
    fi
    STORE_PID=
}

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
                printf '    %s%s  (%s)\n' "$indent" "${rel##*/}" \
                    "$(numfmt --to=iec --suffix=B "$(stat -c %s "$path")")"
            fi
        done
    )
}

# The album folders that the download history in data folder $1 names, top-most only. The
# program keeps its JSON values as escaped text inside its store file, hence the backslashes.
album_folders() {
    local store=$1/downloader.gs
    [ -f "$store" ] || return 0
    grep -o 'outputFolder[\\"]*:[\\"]*/[^\\"]*' "$store" | sed 's|^outputFolder[\\"]*:[\\"]*||; s|/*$||' |
        LC_ALL=C sort -u | awk '{ for (t in tops) if (index($0, t "/") == 1) next; tops[$0]; print }'
}

main() {
    cd "$(dirname "$0")/.."
    local root=$PWD
    local build_dir=${BUILD_DIR:-build}
    local build_jobs=${BUILD_JOBS:-$(nproc)}
    local run_dir=${ZAVRO_DATA_DIR:-$root/run-data}
    mkdir -p "$run_dir"
    run_dir=$(cd "$run_dir" && pwd)
    local data_dir=$run_dir/data music_dir=$run_dir/Music
    local store_out=$run_dir/demo-store.out store_log=$run_dir/demo-store.log
    local store_cache=${XDG_CACHE_HOME:-$HOME/.cache}/zavro-demo-store
    mkdir -p "$data_dir" "$music_dir"

    say "Checking the packages needed to build and run (scripts/install-deps.sh)"
    scripts/install-deps.sh

    say "Configuring the build in $build_dir/"
    if ! cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$run_dir/configure.log" 2>&1; then
        cat "$run_dir/configure.log" >&2
        fail "configuring the build failed (the output is above and in $run_dir/configure.log)"
    fi

    say "Building the program and the demo store (the first build takes a few minutes)"
    cmake --build "$build_dir" --parallel "$build_jobs" --target zavro-downloader zavro-demo-store

    say "Starting the demo store on 127.0.0.1 (its log: $store_log)"
    trap stop_store EXIT
    trap 'exit 130' INT TERM
    "$build_dir/tools/demo-store/zavro-demo-store" --port 0 --cache-dir "$store_cache" >"$store_out" 2>"$store_log" &
    STORE_PID=$!

    # The store prints its address once it serves; its first start also makes the demo audio.
    local base_url=
    for _ in $(seq 1 600); do
        base_url=$(sed -n 's/^BASE_URL //p' "$store_out")
        [ -n "$base_url" ] && break
        if ! kill -0 "$STORE_PID" 2>/dev/null; then
            cat "$store_log" >&2
            fail "the demo store stopped before it was ready (its log is above)"
        fi
        sleep 0.2
    done
    [ -n "$base_url" ] || fail "the demo store did not start within 2 minutes (see $store_log)"
    say "The demo store serves at $base_url"

    # The demo link, unless the arguments bring a link of their own.
    local link=zvrdl://demo-album/ shown_link=zvrdl://demo-album/ headless= has_dest= arg
    for arg in "$@"; do
        case $arg in
        zvrdl://*) link= shown_link=$arg ;;
        --headless) headless=1 ;;
        --dest | --dest=*) has_dest=1 ;;
        esac
    done
    [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || headless=1

    # The demo store answers the update check too, so no request leaves this machine.
    local args=(--data-dir "$data_dir" --store-url "$base_url" --update-url "${base_url%/v4}/updates.json")
    if [ -n "$headless" ]; then
        args+=(--headless)
        if [ -n "$has_dest" ]; then
            say "Downloading $shown_link without a window into the folder you named"
        else
            args+=(--dest "$music_dir")
            say "Downloading $shown_link without a window into $music_dir"
        fi
    else
        say "Opening the window with $shown_link: pick a format and a folder (for example"
        say "$music_dir), add the album to the queue and start it; close the window when done"
    fi

    local status=0
    "$build_dir/src/zavro-downloader" "${args[@]}" "$@" ${link:+"$link"} || status=$?
    stop_store

    echo
    if [ "$status" -eq 0 ]; then
        say "Zavro Downloader finished."
    else
        say "Zavro Downloader ended with exit status $status (its log: $data_dir/logs.txt)"
        # 3: the link gave nothing to download.
        [ "$status" -ne 3 ] || say "The demo store sells zvrdl://demo-album/, zvrdl://demo-multidisc/ and zvrdl://demo-box/"
    fi
    local elsewhere=() folder
    while IFS= read -r folder; do
        case $folder in "$music_dir"/*) continue ;; esac
        [ -d "$folder" ] && elsewhere+=("$folder")
    done < <(album_folders "$data_dir")
    if [ -n "$(ls -A "$music_dir")" ]; then
        say "The downloaded music is in $music_dir:"
        show_tree "$music_dir"
    elif [ ${#elsewhere[@]} -eq 0 ]; then
        say "Nothing was downloaded into $music_dir."
    fi
    # Albums saved elsewhere: a folder picked in the window, or a --dest of your own.
    for folder in "${elsewhere[@]}"; do
        say "An album is in $folder:"
        show_tree "$folder"
    done
    say "The program's settings, download history and log are in $data_dir"
    say "(delete $run_dir to start afresh; the demo store keeps its files in $store_cache)"
    return "$status"
}

main "$@"
exit $?
