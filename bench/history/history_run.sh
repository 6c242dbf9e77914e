#!/usr/bin/env bash
# What a long history costs a user: the demo purchase (3 tracks) downloaded headless, and a
# headless start with nothing to do, with a history of 0, 500 and 2,000 finished albums of 12
# tracks. The reference is the same run with an empty history, in the same session, and Python's
# json reading the same store to its album maps and writing it back; runs are interleaved and each
# figure is the median of RUNS.
# Each measured run follows a download into another folder, so that the store is one the
# program has written. Reports per history size: store size, download wall time (and how much
# longer than with the empty history), bytes the program wrote (wchar of /proc/self/io at exit)
# against its budget (3 x store size + what the empty run wrote), peak memory (GNU time) against
# its budget (the empty run's + 3 x store size), the longest span of store work on the UI thread
# (the program's own timer, logged at exit), the wall time of a start with nothing to do (and how
# much longer than empty), and Python's read and write of the store.
# Usage: bench/history/history_run.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
RUNS=${2:-3}
SIZES=(${SIZES:-0 500 2000})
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
    store_bytes[$n]=$(python3 bench/history/make_history.py "$tmp/seed/data/downloader.gs" "$tmp/hist-$n" "$n")
done

# Python's json on the same store: every level read down to the album maps, then written back.
python_rw() {
    python3 - "$1" "$tmp/py.gs" <<'PY'
import json, os, sys, time
t = time.perf_counter()
store = json.load(open(sys.argv[1], encoding="utf-8"))
albums = [json.loads(a) for a in json.loads(json.loads(store.get("history", '{"albums":"[]"}'))["albums"])]
compact = {"separators": (",", ":"), "ensure_ascii": False}
store["history"] = json.dumps({"albums": json.dumps([json.dumps(a, **compact) for a in albums], **compact)}, **compact)
with open(sys.argv[2], "wb") as f:
    f.write(json.dumps(store, **compact).encode("utf-8")); f.flush(); os.fsync(f.fileno())
print("%.3f" % (time.perf_counter() - t))
PY
}

# One run: prints "wall_s peak_kb wchar stall_us".
measure() {
    local n=$1 kind=$2 run=$tmp/run
    rm -rf "$run"
    mkdir -p "$run/music" "$run/before"
    cp -r "$tmp/hist-$n" "$run/data"
    "$prog" --headless --data-dir "$run/data" --dest "$run/before" "${common[@]}" zvrdl://demo-album/ \
        >/dev/null 2>"$run/err" || { cat "$run/err" >&2; exit 1; }
    rm "$run/data/logs.txt"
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
    local wchar stall
    wchar=$(sed -n 's/.*Process I\/O at exit: wchar=\([0-9]*\).*/\1/p' "$run/data/logs.txt" | tail -1)
    stall=$(sed -n 's/.*Longest store work on the UI thread: \([0-9]*\) us.*/\1/p' "$run/data/logs.txt" | tail -1)
    # The wall time to the millisecond: GNU time gives hundredths.
    local wall
    wall=$(python3 -c 'import sys; print("%.3f" % (float(sys.argv[2]) - float(sys.argv[1])))' "$launched" "$ended")
    echo "$wall $(tail -1 "$run/time") ${wchar:-0} ${stall:-0}"
}

declare -A results
for r in $(seq 1 "$RUNS"); do
    for n in "${SIZES[@]}"; do
        results[$n,download]+="$(measure "$n" download);"
        results[$n,start]+="$(measure "$n" start);"
        results[$n,python]+="$(python_rw "$tmp/hist-$n/downloader.gs");"
    done
done

python3 - <<PY
import statistics
sizes = "${SIZES[*]}".split()
raw = {}
$(for n in "${SIZES[@]}"; do
    echo "raw[('$n','download')] = '''${results[$n,download]}'''"
    echo "raw[('$n','start')] = '''${results[$n,start]}'''"
    echo "raw[('$n','python')] = '''${results[$n,python]}'''"
    echo "raw[('$n','bytes')] = ${store_bytes[$n]}"
done)
def med(n, kind, col):
    rows = [r.split() for r in raw[(n, kind)].split(';') if r.strip()]
    return statistics.median(float(r[col]) for r in rows)
base = sizes[0]
base_dl, base_start = med(base, 'download', 0), med(base, 'start', 0)
base_w, base_peak = med(base, 'download', 2), max(med(base, 'download', 1), med(base, 'start', 1))
print("%-7s %-10s %-7s %-8s %-11s %-11s %-8s %-9s %-9s %-8s %-8s %-7s" % (
    "albums", "store-B", "dl-s", "dl+s", "written-B", "budget-B", "peak-MB", "budget-MB", "stall-ms",
    "start-s", "start+s", "py-rw-s"))
for n in sizes:
    dl, _, w, stall = (med(n, 'download', c) for c in range(4))
    st = med(n, 'start', 0)
    peak = max(med(n, 'download', 1), med(n, 'start', 1))
    stall = max(stall, med(n, 'start', 3))
    b = raw[(n, 'bytes')]
    print("%-7s %-10d %-7.3f %-8.3f %-11d %-11d %-8.1f %-9.1f %-9.2f %-8.3f %-8.3f %-7.3f" % (
        n, b, dl, dl - base_dl, w, 3 * b + base_w, peak / 1024, (base_peak + 3 * b / 1024) / 1024,
        stall / 1000, st, st - base_start, med(n, 'python', 0)))
PY
