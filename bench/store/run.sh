#!/usr/bin/env bash
# Store flush benchmark: the program's flush of a history of 200 and 2,000 albums of 12
# tracks, against Python's json module writing the same store object (same bytes) in the
# same run. Usage: bench/store/run.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
cmake --build "$BUILD" --target bench_store >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '%-8s %-12s %-14s %-14s %s\n' albums bytes ms/flush python-ms ratio
declare -A ours
for n in 200 2000; do
    read -r albums bytes ms < <("$BUILD/bench/store/bench_store" "$n" 20 "$tmp/store-$n.gs")
    ref=$(python3 - "$tmp/store-$n.gs" "$tmp/ref-$n.gs" <<'PY'
import json, sys, time
data = json.load(open(sys.argv[1], encoding="utf-8"))
times = []
for i in range(20):
    t = time.perf_counter()
    text = json.dumps(data, separators=(",", ":"), ensure_ascii=False)
    with open(sys.argv[2], "wb") as f:
        f.write(text.encode("utf-8")); f.flush()
    with open(sys.argv[2] + ".bak", "wb") as f:
        f.write(text.encode("utf-8")); f.flush()
    times.append(time.perf_counter() - t)
print("%.3f" % (sum(times) / len(times) * 1000))
PY
)
    ours[$n]=$ms
    printf '%-8s %-12s %-14s %-14s %s\n' "$albums" "$bytes" "$ms" "$ref" "$(python3 -c "print('%.2f' % ($ms / $ref))")"
done
echo "flush time ratio 2000/200 albums: $(python3 -c "print('%.2f' % (${ours[2000]} / ${ours[200]}))")"
