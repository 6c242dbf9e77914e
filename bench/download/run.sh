#!/usr/bin/env bash
# Serves the same files from a local nginx on 127.0.0.1 and fetches them once with bench_download
# (DownloadManager) and once with curl --parallel at the same limit, in the same run. Prints wall
# time, CPU time (user + system) and peak resident memory of both, and their ratios.
#
# Workloads: one file of 1 GiB (limit 1), 40 files of 25 MiB (limit 2), and 200 files of 256 KiB
# (limit 2), where the cost per file shows; "limited": 200 MB under a bandwidth limit of 10 MB/s
# (20 s), as one file and as five files at once, against curl's --limit-rate (per transfer in
# curl, so 2 MB/s each for five); the achieved rate must be within 5 % of the limit.
# Needs nginx (Debian: nginx-light), curl, GNU time and python3. Generated files stay under $WORK.
#
#   bench/download/run.sh                      # uses build/ of the repository
#   WORKLOADS=limited bench/download/run.sh    # only the bandwidth-limited runs
#   BUILD_DIR=build-x REPEAT=3 WORKLOADS="one small" BENCH_ARGS="--read-buffer 1048576" bench/download/run.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=bench/download/nginx_conf.sh
. "$ROOT/bench/download/nginx_conf.sh"
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
BENCH=${BENCH:-$BUILD_DIR/bench/download/bench_download}
WORK=${WORK:-/tmp/zavro-bench-download}
REPEAT=${REPEAT:-1}
NGINX=${NGINX:-$(command -v nginx || echo /usr/sbin/nginx)}

for tool in "$BENCH" "$NGINX" /usr/bin/time python3 curl cmp; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "missing: $tool (nginx: apt-get install nginx-light; the program: cmake --build $BUILD_DIR --target bench_download)" >&2
        exit 2
    fi
done

mkdir -p "$WORK/www/one" "$WORK/www/many" "$WORK/www/small" "$WORK/nginx"
# Random content, so that nothing along the way can compress it.
make_file() { # path bytes
    if [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" != "$2" ]; then
        head -c "$2" /dev/urandom >"$1"
    fi
}
echo "preparing files in $WORK/www ..."
make_file "$WORK/www/one/big.bin" $((1024 * 1024 * 1024))
for i in $(seq -w 1 40); do
    make_file "$WORK/www/many/part$i.bin" $((25 * 1024 * 1024))
done
for i in $(seq -w 1 200); do
    make_file "$WORK/www/small/file$i.bin" $((256 * 1024))
done
mkdir -p "$WORK/www/limited1" "$WORK/www/limited5"
make_file "$WORK/www/limited1/whole.bin" 200000000
for i in 1 2 3 4 5; do
    make_file "$WORK/www/limited5/fifth$i.bin" 40000000
done

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
write_nginx_conf "$WORK" "listen 127.0.0.1:$PORT;"
"$NGINX" -c "$WORK/nginx/nginx.conf" -p "$WORK/nginx" &
NGINX_PID=$!
trap 'kill "$NGINX_PID" 2>/dev/null || true; wait "$NGINX_PID" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    curl -sf -o /dev/null "http://127.0.0.1:$PORT/one/big.bin" -r 0-0 && break
    sleep 0.1
done

# Runs a command; leaves "wall user sys maxrss_kib" in $WORK/time.txt, the times to the
# microsecond (GNU time prints hundredths, a tenth of a 200-file run's CPU time). GNU time still
# measures the peak memory: a child of the Python interpreter would count the interpreter's.
cat >"$WORK/timed.py" <<'PY'
import os, subprocess, sys, time
out, peak = sys.argv[1], sys.argv[1] + ".peak"
start = time.monotonic()
child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak] + sys.argv[2:])
# This child's usage and that of the command it waited for, to the microsecond.
_, status, usage = os.wait4(child.pid, 0)
wall = time.monotonic() - start
with open(peak) as f:
    maxrss = f.read().split()[-1]
with open(out, "w") as f:
    f.write(f"{wall:.6f} {usage.ru_utime:.6f} {usage.ru_stime:.6f} {maxrss}\n")
sys.exit(os.waitstatus_to_exitcode(status))
PY
timed() {
    python3 "$WORK/timed.py" "$WORK/time.txt" "$@" >"$WORK/cmd.log" 2>&1 || {
        echo "failed: $*" >&2
        cat "$WORK/cmd.log" >&2
        exit 1
    }
}

# Every fetched file must equal its source.
verify() { # out-dir src-dir
    local n=0
    for f in "$2"/*; do
        cmp -s "$f" "$1/$(basename "$f")" || { echo "mismatch: $1/$(basename "$f")" >&2; exit 1; }
        n=$((n + 1))
    done
    echo "$n files verified" >>"$WORK/verify.log"
}

report() { # name ours-times curl-times bytes wall-budget
    read -r w1 u1 s1 m1 <<<"$2"
    read -r w2 u2 s2 m2 <<<"$3"
    awk -v name="$1" -v w1="$w1" -v u1="$u1" -v s1="$s1" -v m1="$m1" \
        -v w2="$w2" -v u2="$u2" -v s2="$s2" -v m2="$m2" -v bytes="$4" -v budget="$5" 'BEGIN {
        c1 = u1 + s1; c2 = u2 + s2
        printf "%-22s %12s %12s %12s %12s\n", name, "wall s", "cpu s", "peak MiB", "MiB/s"
        printf "%-22s %12.3f %12.3f %12.1f %12.0f\n", "  DownloadManager", w1, c1, m1 / 1024, bytes / 1048576 / w1
        printf "%-22s %12.3f %12.3f %12.1f %12.0f\n", "  curl --parallel", w2, c2, m2 / 1024, bytes / 1048576 / w2
        printf "%-22s %12.2f %12.2f %12.2f %12.2f\n", "  ratio (ours/curl)", w1 / w2, (c2 > 0 ? c1 / c2 : 0), m1 / m2, w2 / w1
        # Budgets: wall at most budget x that of curl, CPU at most that of curl where the wall
        # budget is 1.0, peak memory at most twice that of curl.
        ok = w1 <= budget * w2 && m1 <= 2 * m2 && (budget > 1 || c1 <= c2)
        printf "  within budget (wall <= %.1f x curl%s, peak <= 2 x curl): %s\n", budget, (budget > 1 ? "" : ", cpu <= curl"), (ok ? "yes" : "NO")
    }'
}

run_engine() { # limit src-subdir urls... -> "wall user sys maxrss"
    local limit=$1 sub=$2
    shift 2
    rm -rf "$WORK/out" && mkdir -p "$WORK/out"
    timed "$BENCH" ${BENCH_ARGS:-} --limit "$limit" --out "$WORK/out" "$@"
    verify "$WORK/out" "$WORK/www/$sub"
    rm -rf "$WORK/out"
    cat "$WORK/time.txt"
}

run_curl() { # limit src-subdir urls... -> "wall user sys maxrss"
    local limit=$1 sub=$2
    shift 2
    rm -rf "$WORK/out" && mkdir -p "$WORK/out"
    timed curl -sS --fail --parallel --parallel-max "$limit" --output-dir "$WORK/out" --remote-name-all "$@"
    verify "$WORK/out" "$WORK/www/$sub"
    rm -rf "$WORK/out"
    cat "$WORK/time.txt"
}

run_workload() { # name limit src-subdir wall-budget
    local name=$1 limit=$2 sub=$3 budget=$4
    local urls=() bytes=0
    for f in "$WORK/www/$sub"/*; do
        urls+=("http://127.0.0.1:$PORT/$sub/$(basename "$f")")
        bytes=$((bytes + $(stat -c %s "$f")))
    done
    for round in $(seq "$REPEAT"); do
        # The served files are read into the page cache first: whichever tool went first in a
        # round otherwise waited while nginx read them from disk (0.15-0.25 s of the 200-file
        # run on this machine, where other builds push them out), and that was always ours.
        cat "$WORK/www/$sub"/* >/dev/null
        # Whoever writes first in a round may meet other conditions (pages the kernel hands out
        # afresh, a neighbour's build): the two take turns at going first.
        local ours theirs
        if [ $((round % 2)) = 1 ]; then
            ours=$(run_engine "$limit" "$sub" "${urls[@]}")
            theirs=$(run_curl "$limit" "$sub" "${urls[@]}")
        else
            theirs=$(run_curl "$limit" "$sub" "${urls[@]}")
            ours=$(run_engine "$limit" "$sub" "${urls[@]}")
        fi

        report "$name (limit $limit)" "$ours" "$theirs" "$bytes" "$budget"
    done
}

LIMIT=10000000 # bytes per second
run_limited() { # transfers
    local n=$1 sub=limited$1
    local urls=() bytes=0
    for f in "$WORK/www/$sub"/*; do
        urls+=("http://127.0.0.1:$PORT/$sub/$(basename "$f")")
        bytes=$((bytes + $(stat -c %s "$f")))
    done
    rm -rf "$WORK/out" && mkdir -p "$WORK/out"
    timed "$BENCH" ${BENCH_ARGS:-} --limit "$n" --bandwidth "$LIMIT" --out "$WORK/out" "${urls[@]}"
    local ours t1
    ours=$(cat "$WORK/time.txt")
    t1=$(sed -n 's/^transfer \([0-9.]*\) s$/\1/p' "$WORK/cmd.log")
    verify "$WORK/out" "$WORK/www/$sub"
    rm -rf "$WORK/out" && mkdir -p "$WORK/out"
    timed curl -sS --fail --parallel --parallel-max "$n" --limit-rate $((LIMIT / n)) \
        --write-out '%{time_total}\n' --output-dir "$WORK/out" --remote-name-all "${urls[@]}"
    local theirs t2
    theirs=$(cat "$WORK/time.txt")
    # The transfers run side by side from the start: the longest is the whole transfer's time.
    t2=$(sort -g "$WORK/cmd.log" | tail -n1)
    verify "$WORK/out" "$WORK/www/$sub"
    rm -rf "$WORK/out"
    read -r w1 _ _ m1 <<<"$ours"
    read -r w2 _ _ m2 <<<"$theirs"
    # The rate is the bytes over the transfers' own time; the process's whole time is shown beside.
    awk -v n="$n" -v w1="$w1" -v w2="$w2" -v t1="$t1" -v t2="$t2" -v m1="$m1" -v m2="$m2" -v bytes="$bytes" -v limit="$LIMIT" 'BEGIN {
        r1 = bytes / t1; r2 = bytes / t2
        printf "limited to %.0f MB/s, %d transfer(s), %d MB\n", limit / 1e6, n, bytes / 1e6
        printf "  %-20s %8.2f s (process %6.2f s) %8.2f MB/s %7.1f%% of the limit  peak %.1f MiB\n", "DownloadManager", t1, w1, r1 / 1e6, 100 * r1 / limit, m1 / 1024
        printf "  %-20s %8.2f s (process %6.2f s) %8.2f MB/s %7.1f%% of the limit  peak %.1f MiB\n", "curl --limit-rate", t2, w2, r2 / 1e6, 100 * r2 / limit, m2 / 1024
        ok = (r1 >= 0.95 * limit && r1 <= 1.05 * limit)
        printf "  within 5%% of the limit: %s\n", ok ? "yes" : "NO"
        exit ok ? 0 : 1
    }' || LIMITED_FAILED=1
}

echo "nginx on 127.0.0.1:$PORT, $(curl --version | head -1 | cut -d' ' -f1-2), repeat $REPEAT"
for w in ${WORKLOADS:-one many small limited}; do
    case $w in
    one) run_workload "1 x 1 GiB" 1 one 1.0 ;;
    many) run_workload "40 x 25 MiB" 2 many 1.0 ;;
    small) run_workload "200 x 256 KiB" 2 small 2.0 ;;
    limited)
        run_limited 1
        run_limited 5
        ;;
    esac
done
exit "${LIMITED_FAILED:-0}"
