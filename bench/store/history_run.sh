#!/usr/bin/env bash
# What a long history costs a user: the demo purchase (3 tracks) downloaded headless, and a
# headless start with nothing to do, with a history of 0, 500, 2,000 and 8,000 finished albums
# of 12 tracks. The reference is the same run with an empty history, in the same session; runs
# are interleaved and each figure is the median of RUNS.
# The data folder is one the program has used before: each measured run follows a download
# into another folder, which leaves the store as a run leaves it (its seal, the tagger in
# place) and adds one album to every history alike. The first start of a folder this program
# has not left yet (a copy, or one of an older version) is measured too, without that run.
# Reports per history size: store size, download wall time (and ratio to the empty history),
# bytes the program wrote (wchar of /proc/self/io at exit, against 3 x store size + what the
# empty run wrote), peak memory (GNU time), the longest span of store work on the UI thread
# (the program's own timer, logged at exit), the wall time of a start with nothing to do (ratio to
# empty; it ends only once the history is read), the time until the program is ready (a window
# would leave its splash, a headless run starts its work; the program's own clock from its load,
# logged), the same from the program's launch as the user sees it (the log line's clock against
# the clock at launch: the loading of the libraries, the same for every history, is in it) and
# the time the store file took to read before the event loop started, and the wall time of the
# first start with nothing to do (ratio to empty).
# Usage: bench/store/history_run.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
RUNS=${2:-3}
SIZES=(0 500 2000 8000)
cmake --build "$BUILD" --target zavro-downloader zavro-demo-store >/dev/null
prog=$BUILD/src/zavro-downloader
tmp=$(mktemp -d)
cleanup() {
    [ -n "${DEMO_STORE_PID:-}" ] && kill "$DEMO_STORE_PID" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

# shellcheck source=../demo_store.sh
. bench/demo_store.sh
start_demo_store "$BUILD/tools/demo-store/zavro-demo-store" "$tmp" --port 0 \
    --cache-dir "${XDG_CACHE_HOME:-$HOME/.cache}/zavro-demo-store"
base_url=$BASE_URL
common=(--store-url "$base_url" --update-url "${base_url%/v4}/updates.json")

# A real run leaves the album every history entry is copied from.
mkdir -p "$tmp/seed/data" "$tmp/seed/music"
"$prog" --headless --data-dir "$tmp/seed/data" --dest "$tmp/seed/music" "${common[@]}" zvrdl://demo-album/ >/dev/null
declare -A store_bytes
for n in "${SIZES[@]}"; do
    mkdir -p "$tmp/hist-$n"
    if [ "$n" -eq 0 ]; then
        cp "$tmp/seed/data/downloader.gs" "$tmp/hist-0/downloader.gs"
        python3 - "$tmp/hist-0/downloader.gs" <<'PY'
import json, sys
store = json.load(open(sys.argv[1], encoding="utf-8"))
store.pop("history", None)
open(sys.argv[1], "w", encoding="utf-8").write(json.dumps(store, separators=(",", ":"), ensure_ascii=False))
PY
        cp "$tmp/hist-0/downloader.gs" "$tmp/hist-0/downloader.bak"
        store_bytes[$n]=$(stat -c %s "$tmp/hist-0/downloader.gs")
    else
        store_bytes[$n]=$(python3 bench/store/make_history.py "$tmp/seed/data/downloader.gs" "$tmp/hist-$n" "$n")
    fi
done

# One run: prints "wall_s peak_kb wchar stall_us read_us ready_ms launch_ready_ms".
measure() {
    local n=$1 kind=$2 run=$tmp/run
    rm -rf "$run"
    mkdir -p "$run/music" "$run/before"
    cp -r "$tmp/hist-$n" "$run/data"
    if [ "$kind" != first ]; then
        "$prog" --headless --data-dir "$run/data" --dest "$run/before" "${common[@]}" zvrdl://demo-album/ \
            >/dev/null 2>"$run/err" || { cat "$run/err" >&2; exit 1; }
        rm "$run/data/logs.txt"
    fi
    # A user's store has long been on disk; a copy still waiting to be written back would make
    # the program's first fsync write the whole copy.
    sync "$run/data"/*
    local args=(--headless --data-dir "$run/data" --dest "$run/music" "${common[@]}")
    [ "$kind" = download ] && args+=(zvrdl://demo-album/)
    local status=0 launched ended
    launched=$(date +%s.%N)
    /usr/bin/time -f '%M' -o "$run/time" "$prog" "${args[@]}" >/dev/null 2>"$run/err" || status=$?
    ended=$(date +%s.%N)
    if [ "$status" -ne 0 ]; then
        echo "run with $n albums ($kind) ended with $status" >&2
        cat "$run/err" >&2
        exit 1
    fi
    local wchar stall loaded ready
    ready=$(sed -n 's/.*Ready after \([0-9]*\) ms.*/\1/p' "$run/data/logs.txt" | head -1)
    loaded=$(sed -n 's/.*Store file read in \([0-9]*\) us.*/\1/p' "$run/data/logs.txt" | head -1)
    wchar=$(sed -n 's/.*Process I\/O at exit: wchar=\([0-9]*\).*/\1/p' "$run/data/logs.txt" | tail -1)
    stall=$(sed -n 's/.*Longest store work on the UI thread: \([0-9]*\) us.*/\1/p' "$run/data/logs.txt" | tail -1)
    local stamp up
    stamp=$(sed -n 's/^\([0-9-]* [0-9:.]*\) INFO SplashController - Ready after.*/\1/p' "$run/data/logs.txt" | head -1)
    up=$(python3 -c 'import sys, datetime; print(int((datetime.datetime.strptime(sys.argv[1], "%Y-%m-%d %H:%M:%S.%f").timestamp() - float(sys.argv[2])) * 1000))' "$stamp" "$launched")
    # The wall time to the millisecond: GNU time gives hundredths, 5% of a download here.
    local wall
    wall=$(python3 -c 'import sys; print("%.3f" % (float(sys.argv[2]) - float(sys.argv[1])))' "$launched" "$ended")
    echo "$wall $(tail -1 "$run/time") ${wchar:-0} ${stall:-0} ${loaded:-0} ${ready:-0} ${up:-0}"
}

declare -A results
for r in $(seq 1 "$RUNS"); do
    for n in "${SIZES[@]}"; do
        results[$n,download]+="$(measure "$n" download);"
        results[$n,start]+="$(measure "$n" start);"
        results[$n,first]+="$(measure "$n" first);"
    done
done

python3 - "$RUNS" "${SIZES[*]}" <<PY
import statistics, sys
sizes = "${SIZES[*]}".split()
raw = {}
$(for n in "${SIZES[@]}"; do
    echo "raw[('$n','download')] = '''${results[$n,download]}'''"
    echo "raw[('$n','start')] = '''${results[$n,start]}'''"
    echo "raw[('$n','first')] = '''${results[$n,first]}'''"
    echo "raw[('$n','bytes')] = ${store_bytes[$n]}"
done)
def med(n, kind, col):
    rows = [r.split() for r in raw[(n, kind)].split(';') if r.strip()]
    return statistics.median(float(r[col]) for r in rows)
base_dl, base_start, base_w = med('0', 'download', 0), med('0', 'start', 0), med('0', 'download', 2)
base_ready, base_up = med('0', 'start', 5), med('0', 'start', 6)
base_first = med('0', 'first', 0)
print("%-7s %-11s %-8s %-6s %-13s %-13s %-9s %-10s %-8s %-6s %-8s %-6s %-8s %-6s %-8s %-8s %-6s" % (
    "albums", "store-B", "dl-s", "x0", "written-B", "budget-B", "peak-MB", "stall-ms", "start-s", "x0",
    "ready-s", "x0", "up-s", "x0", "read-ms", "first-s", "x0"))
for n in sizes:
    dl, peak, w, stall = (med(n, 'download', c) for c in range(4))
    st, read, ready, up = (med(n, 'start', c) for c in (0, 4, 5, 6))
    stall = max(stall, med(n, 'start', 3))
    budget = 3 * raw[(n, 'bytes')] + base_w
    first = med(n, 'first', 0)
    print("%-7s %-11d %-8.3f %-6.2f %-13d %-13d %-9.1f %-10.2f %-8.3f %-6.2f %-8.3f %-6.2f %-8.3f %-6.2f %-8.1f %-8.3f %-6.2f" % (
        n, raw[(n, 'bytes')], dl, dl / base_dl, w, budget, peak / 1024, stall / 1000, st, st / base_start,
        ready / 1000, ready / base_ready, up / 1000, up / base_up, read / 1000, first, first / base_first))
PY
