#!/usr/bin/env bash
# The downloads screen with a long queue: time to the first frame, peak memory, the UI
# thread's share of processor time while five tracks report progress ten times a second (with
# and without drawing the frames), and the album rows made, for queues of 20 and 2,000 albums
# of 12 tracks in the same run: the short queue is the reference, a long one must cost about
# the same. Usage: bench/ui/run.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
cmake --build "$BUILD" --target bench_ui >/dev/null
printf '%-8s %-16s %-14s %-12s %-12s %s\n' albums first-frame-ms peak-rss-MB ui-busy-% updates-% rows-made
for n in 20 2000; do
    read -r albums ms rss busy updates rows < <(QT_QPA_PLATFORM=offscreen "$BUILD/bench/ui/bench_ui" "$n" 2>/dev/null)
    printf '%-8s %-16s %-14s %-12s %-12s %s\n' "$albums" "$ms" "$rss" "$busy" "$updates" "$rows"
done
echo "updates-%: without the drawing of the frames (software drawing on the offscreen platform)"
