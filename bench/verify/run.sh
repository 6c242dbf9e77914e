#!/usr/bin/env bash
# The check of a downloaded file on one core: the program's decoder (libFLAC with its MD5 for
# FLAC), with and without the loudness measurement, against ffmpeg decoding the same files to
# an MD5 of their samples (what a check through ffmpeg would do). Files: FILES, or the hi-res
# demo tones of bench/pipeline (run that first, or give FILES).
#
#   bench/verify/run.sh
#   FILES="a.flac b.m4a" bench/verify/run.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
BENCH=$BUILD_DIR/bench/verify/bench_verify
[ -x "$BENCH" ] || { echo "missing: $BENCH (cmake --build $BUILD_DIR --target bench_verify)" >&2; exit 2; }
if [ -z "${FILES:-}" ]; then
    FILES=$(ls /tmp/zavro-bench-pipeline/cache/v1/tone-*hz-40s.flac 2>/dev/null | head -8 || true)
fi
[ -n "$FILES" ] || { echo "no files: give FILES or run bench/pipeline/run.sh first" >&2; exit 2; }
# shellcheck disable=SC2086 # a list of paths
set -- $FILES
echo "$# file(s), one core (taskset -c 0)"
echo "program: $(taskset -c 0 "$BENCH" "$@")"
start=$(date +%s.%N)
for f in "$@"; do
    taskset -c 0 ffmpeg -nostdin -v error -i "$f" -map 0:a:0 -c:a pcm_s32le -f md5 - >/dev/null
done
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { printf "ffmpeg decoding to an MD5: %.3f s\n", e - s }'
