#!/usr/bin/env bash
# Store write benchmark: one write of a store whose history holds 200 and 2,000 albums of 12
# tracks, against Python's json module writing the same store object (same bytes, to disk,
# the old file kept as the backup) in the same run. bench/history/history_run.sh measures what a
# long history costs a whole run. Usage: bench/history/run.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
cmake --build "$BUILD" --target bench_history >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '%-8s %-12s %-14s %-14s %s\n' albums bytes ms/flush python-ms ratio
declare -A ours
for n in 200 2000; do
    read -r albums bytes ms < <("$BUILD/bench/history/bench_history" "$n" 20 "$tmp/store-$n.gs")
    ref=$(python3 - "$tmp/store-$n.gs" "$tmp/ref-$n.gs" <<'PY'
import json, os, sys, time
data = json.load(open(sys.argv[1], encoding="utf-8"))
times = []
for i in range(20):
    t = time.perf_counter()
    text = json.dumps(data, separators=(",", ":"), ensure_ascii=False)
    # What the program does: the whole store to a new file on disk, the old one kept as backup.
    with open(sys.argv[2] + ".next", "wb") as f:
        f.write(text.encode("utf-8")); f.flush(); os.fsync(f.fileno())
    if os.path.exists(sys.argv[2]):
        os.replace(sys.argv[2], sys.argv[2] + ".bak")
    os.replace(sys.argv[2] + ".next", sys.argv[2])
    times.append(time.perf_counter() - t)
print("%.3f" % (sum(times) / len(times) * 1000))
PY
)
    ours[$n]=$ms
    printf '%-8s %-12s %-14s %-14s %s\n' "$albums" "$bytes" "$ms" "$ref" "$(python3 -c "print('%.2f' % ($ms / $ref))")"
done
echo "flush time ratio 2000/200 albums: $(python3 -c "print('%.2f' % (${ours[2000]} / ${ours[200]}))")"
