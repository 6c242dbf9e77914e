#!/usr/bin/env bash
# The soak (run.sh) on a network whose resolver answers every name with NXDOMAIN after 2 s, as
# networks that block trackers by DNS do: the analytics host cannot be resolved, slowly, for the
# whole run. The run has a network and a mount namespace of its own (unshare, no root needed
# where user namespaces are allowed): only the loopback interface exists, /etc/resolv.conf names
# the slow server on 127.0.0.1, so no query leaves the machine.
#
# Checks, beyond run.sh's own: the program's peak resident memory stays within MAX_RSS_MIB (250),
# and the resolver was asked (the analytics queue was really trying to send).
#
#   bench/soak/slow_dns.sh                          # 300 albums, on every core
#   taskset -c 0,1 bench/soak/slow_dns.sh           # pinned to two cores
#   ALBUMS=60 DNS_DELAY=2 bench/soak/slow_dns.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
export ALBUMS=${ALBUMS:-300}
export FAULTS=${FAULTS:-0}
export WORK=${WORK:-/tmp/zavro-soak-dns}
DNS_DELAY=${DNS_DELAY:-2}
MAX_RSS_MIB=${MAX_RSS_MIB:-250}
# Any https address on a host the resolver cannot resolve; the token makes the program send.
export PROGRAM_ARGS=${PROGRAM_ARGS:---analytics-url https://analytics.zavro.example/track --analytics-token 0123456789abcdef0123456789abcdef}
mkdir -p "$WORK"

if [ "${SLOW_DNS_INSIDE:-}" != 1 ]; then
    exec env SLOW_DNS_INSIDE=1 unshare --user --map-root-user --net --mount "$0" "$@"
fi

ip link set lo up
printf 'nameserver 127.0.0.1\noptions timeout:5 attempts:1\n' >"$WORK/resolv.conf"
mount --bind "$WORK/resolv.conf" /etc/resolv.conf
: >"$WORK/dns.log"
python3 "$ROOT/bench/soak/slow_dns.py" "$DNS_DELAY" "$WORK/dns.log" >"$WORK/dns.out" 2>&1 &
DNS_PID=$!
trap 'kill $DNS_PID 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    grep -q ready "$WORK/dns.out" 2>/dev/null && break
    sleep 0.1
done
# The resolver is the slow one, and nothing else answers.
if getent hosts analytics.zavro.example >/dev/null; then
    echo "the analytics host resolved: the slow resolver is not in use" >&2
    exit 1
fi

echo "slow DNS: NXDOMAIN after ${DNS_DELAY}s; cores: $(nproc)"
STATUS=0
"$ROOT/bench/soak/run.sh" | tee "$WORK/soak.txt" || STATUS=$?
QUERIES=$(wc -l <"$WORK/dns.log" | tr -d ' ')
PEAK=$(sed -n 's/^resident memory (MiB): peak \([0-9.]*\).*/\1/p' "$WORK/soak.txt")
echo "slow DNS: $QUERIES queries answered; peak resident memory ${PEAK:-?} MiB (bound $MAX_RSS_MIB MiB)"
if [ "${QUERIES:-0}" -eq 0 ]; then
    echo "SLOW DNS SOAK FAILED: the resolver was never asked" >&2
    STATUS=1
fi
if [ -z "$PEAK" ] || ! awk -v p="$PEAK" -v m="$MAX_RSS_MIB" 'BEGIN { exit !(p <= m) }'; then
    echo "SLOW DNS SOAK FAILED: peak resident memory ${PEAK:-unknown} MiB above $MAX_RSS_MIB MiB" >&2
    STATUS=1
fi
exit $STATUS
