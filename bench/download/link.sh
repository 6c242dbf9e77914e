#!/usr/bin/env bash
# Downloads an album over a link like one a user has: 40 ms round trip, 100 Mbit/s. Two network
# namespaces (z32-srv, z32-cli), each with a tap of a vde_switch of its own; the two switches are
# joined by a wirefilter that delays every packet by 20 ms each way and holds each direction to
# 100 Mbit/s. nginx serves 12 files of 40 MB over https (HTTP/2 and HTTP/1.1) in one namespace;
# the engine (bench_download), curl --parallel and aria2c fetch them in the other at limits 2 and
# 5. Each is compared with the link's own limit: the bytes over the bandwidth.
#
# Needs root (namespaces, taps), vde2, nginx-light, curl, aria2, openssl, python3. Only the two
# namespaces it creates and loopback are used; every run is bounded in time (RUN_TIMEOUT).
#
#   bench/download/link.sh
#   LIMITS="2" TOOLS="engine curl" bench/download/link.sh
#   WORK=/tmp/link-one FILES=1 TOOLS=engine BENCH_ARGS="--bandwidth 2000000" bench/download/link.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=bench/download/nginx_conf.sh
. "$ROOT/bench/download/nginx_conf.sh"
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
BENCH=${BENCH:-$BUILD_DIR/bench/download/bench_download}
WORK=${WORK:-/tmp/zavro-bench-link}
NGINX=${NGINX:-$(command -v nginx || echo /usr/sbin/nginx)}
FILES=${FILES:-12}
FILE_BYTES=${FILE_BYTES:-40000000}
LIMITS=${LIMITS:-2 5}
TOOLS=${TOOLS:-engine curl aria2c}
RUN_TIMEOUT=${RUN_TIMEOUT:-180}
DELAY_MS=20                # each way: 40 ms round trip
BANDWIDTH=12500000         # bytes per second each way: 100 Mbit/s
SRV=z32-srv
CLI=z32-cli
SRV_IP=10.232.0.1
CLI_IP=10.232.0.2

for tool in "$BENCH" "$NGINX" /usr/bin/time vde_switch wirefilter curl aria2c openssl python3 ip timeout cmp; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "missing: $tool (apt-get install vde2 nginx-light aria2 openssl; cmake --build $BUILD_DIR --target bench_download)" >&2
        exit 2
    fi
done
[ "$(id -u)" = 0 ] || { echo "needs root for the network namespaces" >&2; exit 2; }

PIDS=()
DAEMONS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    for pid in "${DAEMONS[@]}"; do kill "$pid" 2>/dev/null || true; done
    ip netns del "$SRV" 2>/dev/null || true
    ip netns del "$CLI" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# Left by a run that was killed: their switches go with them.
for ns in "$SRV" "$CLI"; do
    if ip netns pids "$ns" >/dev/null 2>&1; then
        for pid in $(ip netns pids "$ns"); do kill "$pid" 2>/dev/null || true; done
        ip netns del "$ns" 2>/dev/null || true
    fi
done

mkdir -p "$WORK/www/album" "$WORK/nginx" "$WORK/vde"
echo "preparing $FILES files of $FILE_BYTES bytes in $WORK/www/album ..."
for i in $(seq -w 1 "$FILES"); do
    f="$WORK/www/album/track$i.flac"
    if [ "$(stat -c %s "$f" 2>/dev/null || echo 0)" != "$FILE_BYTES" ]; then
        head -c "$FILE_BYTES" /dev/urandom >"$f"
    fi
done
if [ ! -f "$WORK/nginx/cert.pem" ]; then
    openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=$SRV_IP" \
        -addext "subjectAltName=IP:$SRV_IP" -keyout "$WORK/nginx/key.pem" -out "$WORK/nginx/cert.pem" 2>/dev/null
fi

# The link: a switch with a tap in each namespace, joined by the wirefilter.
ip netns add "$SRV"
ip netns add "$CLI"
for side in srv cli; do
    ns=$SRV tap=z32s0 ip=$SRV_IP
    [ $side = cli ] && ns=$CLI tap=z32c0 ip=$CLI_IP
    rm -rf "$WORK/vde/$side.sock"
    # A daemon: in the foreground it reads commands from its input and ends at its end.
    ip netns exec "$ns" vde_switch -d -p "$WORK/vde/$side.pid" -s "$WORK/vde/$side.sock" -tap "$tap" \
        </dev/null >"$WORK/vde/$side.log" 2>&1
    for _ in $(seq 50); do [ -s "$WORK/vde/$side.pid" ] && break; sleep 0.1; done
    DAEMONS+=("$(cat "$WORK/vde/$side.pid")")
    for _ in $(seq 50); do ip netns exec "$ns" ip link show "$tap" >/dev/null 2>&1 && break; sleep 0.1; done
    ip netns exec "$ns" ip link set lo up
    ip netns exec "$ns" ip addr add "$ip/24" dev "$tap"
    ip netns exec "$ns" ip link set "$tap" up
done
rm -f "$WORK/vde/wirefilter.pid"
wirefilter --daemon --pidfile "$WORK/vde/wirefilter.pid" -v "$WORK/vde/srv.sock:$WORK/vde/cli.sock" \
    -d "$DELAY_MS" -b "$BANDWIDTH" </dev/null >"$WORK/vde/wirefilter.log" 2>&1
for _ in $(seq 50); do [ -s "$WORK/vde/wirefilter.pid" ] && break; sleep 0.1; done
DAEMONS+=("$(cat "$WORK/vde/wirefilter.pid")")

write_nginx_conf "$WORK" "listen $SRV_IP:443 ssl http2;" \
    "ssl_certificate $WORK/nginx/cert.pem;" "ssl_certificate_key $WORK/nginx/key.pem;"
ip netns exec "$SRV" timeout 3600 "$NGINX" -c "$WORK/nginx/nginx.conf" -p "$WORK/nginx" &
PIDS+=($!)
for _ in $(seq 50); do
    ip netns exec "$CLI" curl -sf --max-time 2 --cacert "$WORK/nginx/cert.pem" -o /dev/null -r 0-0 \
        "https://$SRV_IP/album/track01.flac" && break
    sleep 0.2
done
# A TCP connect takes one round trip.
echo "link: connect $(ip netns exec "$CLI" curl -s --max-time 5 -o /dev/null -w '%{time_connect}' --cacert \
    "$WORK/nginx/cert.pem" "https://$SRV_IP/album/missing") s"

URLS=()
BYTES=0
for f in "$WORK/www/album"/*; do
    URLS+=("https://$SRV_IP/album/$(basename "$f")")
    BYTES=$((BYTES + $(stat -c %s "$f")))
done
printf '%s\n' "${URLS[@]}" >"$WORK/urls.txt"
cat "$WORK/www/album"/* >/dev/null
IDEAL=$(python3 -c "print(f'{$BYTES / $BANDWIDTH:.2f}')")

run() { # tool limit -> prints seconds
    local tool=$1 limit=$2 out=$WORK/out
    rm -rf "$out" && mkdir -p "$out"
    local start end
    start=$(date +%s.%N)
    case $tool in
    engine)
        ip netns exec "$CLI" timeout "$RUN_TIMEOUT" /usr/bin/time -f '%M' -o "$WORK/peak-$limit.txt" "$BENCH" \
            --ca-file "$WORK/nginx/cert.pem" --limit "$limit" ${BENCH_ARGS:-} --out "$out" --list "$WORK/urls.txt" \
            >"$WORK/run.log" 2>&1 ;;
    curl)
        ip netns exec "$CLI" timeout "$RUN_TIMEOUT" curl -sS --fail --cacert "$WORK/nginx/cert.pem" --parallel \
            --parallel-max "$limit" --output-dir "$out" --remote-name-all "${URLS[@]}" >"$WORK/run.log" 2>&1 ;;
    aria2c)
        ip netns exec "$CLI" timeout "$RUN_TIMEOUT" aria2c -q --ca-certificate="$WORK/nginx/cert.pem" -j "$limit" \
            -x 1 -s 1 --file-allocation=none --auto-file-renaming=false -d "$out" -i "$WORK/urls.txt" \
            >"$WORK/run.log" 2>&1 ;;
    esac || { echo "$tool failed:" >&2; cat "$WORK/run.log" >&2; return 1; }
    end=$(date +%s.%N)
    for f in "$WORK/www/album"/*; do
        cmp -s "$f" "$out/$(basename "$f")" || { echo "$tool: $(basename "$f") differs" >&2; return 1; }
    done
    rm -rf "$out"
    python3 -c "print(f'{$end - $start:.2f}')"
}

echo "album: $FILES x $FILE_BYTES bytes over https; link limit $IDEAL s ($BYTES bytes / $BANDWIDTH bytes/s)"
printf '%-8s %-8s %10s %14s %14s\n' limit tool "wall s" "x link limit" "x aria2c"
for limit in $LIMITS; do
    declare -A took=()
    for tool in $TOOLS; do
        took[$tool]=$(run "$tool" "$limit")
    done
    for tool in $TOOLS; do
        vsAria=-
        [ -n "${took[aria2c]:-}" ] && vsAria=$(python3 -c "print(f'{${took[$tool]} / ${took[aria2c]}:.3f}')")
        printf '%-8s %-8s %10s %14s %14s\n' "$limit" "$tool" "${took[$tool]}" \
            "$(python3 -c "print(f'{${took[$tool]} / $IDEAL:.3f}')")" "$vsAria"
    done
    unset took
    [ -f "$WORK/peak-$limit.txt" ] && echo "         engine peak memory at limit $limit: $(($(cat "$WORK/peak-$limit.txt") / 1024)) MiB"
done
