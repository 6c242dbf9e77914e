#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang in their own build folder and runs each of them.
#
#   scripts/fuzz.sh [SECONDS]   fuzz each target for SECONDS (default 60), starting from its seed
#                               corpus fuzz/corpus/<target>/; new inputs go to
#                               <build>/corpus/<target>/, crashes to <build>/crashes/
#   scripts/fuzz.sh --regress   run every seed once (what scripts/test.sh does)
#
# FUZZ_BUILD_DIR chooses the build folder (default build-fuzz); FUZZ_TARGETS limits the run to
# some targets ("naming tag_config").
set -euo pipefail
cd "$(dirname "$0")/.."

mode=fuzz
seconds=60
case "${1:-}" in
    --regress) mode=regress ;;
    "") ;;
    *[!0-9]*) echo "usage: $0 [SECONDS | --regress]" >&2; exit 2 ;;
    *) seconds=$1 ;;
esac

BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S fuzz -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    "${launcher[@]}" >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

targets=${FUZZ_TARGETS:-$(ls fuzz/corpus)}
failed=()
summary=()
for name in $targets; do
    exe="$BUILD_DIR/fuzz_$name"
    seeds="fuzz/corpus/$name"
    if [ "$mode" = regress ]; then
        # Files, not the folder: each runs once and the run ends.
        if ! "$exe" "$seeds"/* >"$BUILD_DIR/$name.log" 2>&1; then
            tail -n 40 "$BUILD_DIR/$name.log" >&2
            failed+=("$name")
        fi
        continue
    fi
    mkdir -p "$BUILD_DIR/corpus/$name" "$BUILD_DIR/crashes"
    echo "== fuzz_$name for ${seconds}s"
    status=0
    "$exe" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$BUILD_DIR/crashes/$name-" \
        "$BUILD_DIR/corpus/$name" "$seeds" >"$BUILD_DIR/$name.log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$BUILD_DIR/$name.log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$BUILD_DIR/$name.log" | tail -n 1)
    units=$(find "$BUILD_DIR/corpus/$name" -type f | wc -l)
    line="$name: ${runs:-?} runs in ${seconds}s, ${rate:-?} exec/s, $units new corpus files"
    if [ "$status" -ne 0 ]; then
        line="$line, FAILED (see $BUILD_DIR/$name.log)"
        grep -m 5 -E 'ERROR|property broken|SUMMARY|Test unit written' "$BUILD_DIR/$name.log" >&2 || true
        failed+=("$name")
    fi
    summary+=("$line")
    echo "$line"
done

if [ "$mode" = fuzz ]; then
    printf '%s\n' "" "summary:" "${summary[@]}"
fi
if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz: failed: ${failed[*]}" >&2
    exit 1
fi
