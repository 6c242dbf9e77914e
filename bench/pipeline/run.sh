#!/usr/bin/env bash
# The whole pipeline against ffmpeg alone, in one run: the demo store sells an album of TRACKS
# (default 24) 24-bit/96 kHz tracks of 40 s; the program downloads it headless and converts it
# (to MP3, then to FLAC), and the same files are converted by ffmpeg alone with the program's
# own command lines, once one at a time and once N at a time (N: processor cores). Prints the
# wall times, the program's CPU time, and the ratios. The program is run three times per
# format: as it is (every original decoded and checked, every lossless output compared with
# it), with --loudness-tags (each track measured, the album's loudness written when it is
# done), and with --conversions 1, the one-at-a-time pipeline.
#
#   bench/pipeline/run.sh                       # uses build/ of the repository
#   BUILD_DIR=build-x REPEAT=3 FORMATS=MP3 N=4 TRACKS=8 bench/pipeline/run.sh
#   taskset -c 0,1 env N=2 bench/pipeline/run.sh   # pinned to two cores
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
PROGRAM=$BUILD_DIR/src/zavro-downloader
STORE=$BUILD_DIR/tools/demo-store/zavro-demo-store
WORK=${WORK:-/tmp/zavro-bench-pipeline}
REPEAT=${REPEAT:-1}
N=${N:-$(nproc)}
TRACKS=${TRACKS:-24}

# shellcheck source=../demo_store.sh
. "$ROOT/bench/demo_store.sh"
require_tools "the program: cmake --build $BUILD_DIR --target zavro-downloader zavro-demo-store" \
    "$PROGRAM" "$STORE" ffmpeg ffprobe /usr/bin/time xargs

mkdir -p "$WORK"
trap 'kill "${DEMO_STORE_PID:-}" 2>/dev/null || true; wait "${DEMO_STORE_PID:-}" 2>/dev/null || true' EXIT
start_demo_store "$STORE" "$WORK" --hires-album --hires-tracks "$TRACKS" --cache-dir "$WORK/cache"
# The demo store's scale: seven pitches, an octave higher for each further seven tracks.
PITCHES=(220 247 277 294 330 370 415)
SOURCES=()
for i in $(seq 0 $((TRACKS - 1))); do
    SOURCES+=("$WORK/cache/v1/tone-$((PITCHES[i % 7] << (i / 7)))hz-40s.flac")
done

# Runs a command under GNU time; leaves "wall user sys" in $WORK/time.txt.
timed() {
    /usr/bin/time -f "%e %U %S" -o "$WORK/time.txt" "$@" >"$WORK/cmd.log" 2>&1 || {
        echo "failed: $*" >&2
        tail -20 "$WORK/cmd.log" >&2
        exit 1
    }
}

# The program, headless, from the purchase link to the tagged files.
run_program() { # format extension [more options]
    local format=$1 ext=$2
    shift 2
    rm -rf "$WORK/data" "$WORK/music"
    mkdir -p "$WORK/data" "$WORK/music"
    timed "$PROGRAM" --data-dir "$WORK/data" --store-url "$BASE_URL" --update-url "${BASE_URL%/v4}/updates.json" \
        --headless --format "$format" --dest "$WORK/music" "$@" zvrdl://demo-hires/
    local made
    made=$(find "$WORK/music" -name "*.$ext" | wc -l)
    [ "$made" = "$TRACKS" ] || { echo "the program made $made .$ext files, not $TRACKS" >&2; exit 1; }
}

# ffmpeg alone on the same sources, with the program's arguments for the format.
run_ffmpeg() { # extension parallel options...
    local ext=$1 parallel=$2
    shift 2
    rm -rf "$WORK/alone"
    mkdir -p "$WORK/alone"
    printf '%s\n' "${SOURCES[@]}" >"$WORK/sources.txt"
    # shellcheck disable=SC2016 # expanded by the inner shell
    timed env OUT="$WORK/alone" EXT="$ext" xargs -a "$WORK/sources.txt" -P "$parallel" -I{} \
        sh -c 'src=$1; shift; exec ffmpeg -nostdin -i "$src" -loglevel info -y "$@" "$OUT/$(basename "$src").$EXT" 2>/dev/null' \
        _ {} "$@"
    local made
    made=$(find "$WORK/alone" -name "*.$ext" | wc -l)
    [ "$made" = "$TRACKS" ] || { echo "ffmpeg alone made $made .$ext files, not $TRACKS" >&2; exit 1; }
}

seconds() { # wall user sys -> "wall cpu"
    awk '{ printf "%.2f %.2f", $1, $2 + $3 }' "$WORK/time.txt"
}

echo "demo store at $BASE_URL; $TRACKS tracks of 40 s, 24-bit/96 kHz FLAC; N = $N; $(ffmpeg -version | head -1 | cut -d' ' -f1-3)"
rm -f "$WORK/rounds.txt"
printf '%-6s %-32s %9s %9s %16s %16s\n' format run "wall s" "cpu s" "/ ffmpeg serial" "/ ffmpeg N"
for round in $(seq "$REPEAT"); do
    for format in ${FORMATS:-MP3 FLAC}; do
        case $format in
        MP3) ext=mp3 args=(-b:a 320k) ;;
        FLAC) ext=flac args=() ;;
        *) echo "unknown format $format" >&2; exit 2 ;;
        esac
        run_ffmpeg "$ext" 1 "${args[@]}"
        read -r serial_wall serial_cpu <<<"$(seconds)"
        run_ffmpeg "$ext" "$N" "${args[@]}"
        read -r par_wall par_cpu <<<"$(seconds)"
        run_program "$format" "$ext"
        read -r prog_wall prog_cpu <<<"$(seconds)"
        run_program "$format" "$ext" --loudness-tags
        read -r loud_wall loud_cpu <<<"$(seconds)"
        # Each file carries its album's loudness: the tags were written, not only measured.
        for f in "$WORK/music"/*/*/*/*."$ext"; do
            ffprobe -v error -show_entries format_tags "$f" | grep -qi 'replaygain_album_gain' ||
                { echo "no album loudness in $f" >&2; exit 1; }
        done
        run_program "$format" "$ext" --conversions 1
        read -r one_wall one_cpu <<<"$(seconds)"
        echo "$format $prog_wall $par_wall $loud_wall" >>"$WORK/rounds.txt"
        awk -v f="$format" -v sw="$serial_wall" -v sc="$serial_cpu" -v pw="$par_wall" -v pc="$par_cpu" \
            -v gw="$prog_wall" -v gc="$prog_cpu" -v lw="$loud_wall" -v lc="$loud_cpu" \
            -v ow="$one_wall" -v oc="$one_cpu" -v n="$N" 'BEGIN {
            row = "%-6s %-32s %9.2f %9.2f %16.2f %16.2f\n"
            printf row, f, "ffmpeg alone, one at a time", sw, sc, 1, sw / pw
            printf row, f, "ffmpeg alone, " n " at a time", pw, pc, pw / sw, 1
            printf row, f, "program (verified)", gw, gc, gw / sw, gw / pw
            printf row, f, "program --loudness-tags", lw, lc, lw / sw, lw / pw
            printf row, f, "program --conversions 1", ow, oc, ow / sw, ow / pw
            printf "%-6s loudness tags cost %+.0f %% of the verified run\n", f, (lw / gw - 1) * 100
        }'
    done
done
# Single rounds on a shared machine swing by tens of percent: the verdict is the median round's.
if [ "$REPEAT" -gt 1 ]; then
    for format in ${FORMATS:-MP3 FLAC}; do
        awk -v f="$format" '$1 == f { print $2 / $3 }' "$WORK/rounds.txt" | sort -g |
            awk -v f="$format" -v n="$N" '{ r[NR] = $1 } END {
                m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
                printf "%-6s program / ffmpeg %s at a time, median of %d rounds: %.2f\n", f, n, NR, m
            }'
        awk -v f="$format" '$1 == f { print $4 / $2 }' "$WORK/rounds.txt" | sort -g |
            awk -v f="$format" '{ r[NR] = $1 } END {
                m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
                printf "%-6s program --loudness-tags / program, median of %d rounds: %.2f\n", f, NR, m
            }'
    done
fi
