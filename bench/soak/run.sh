#!/usr/bin/env bash
# Soak: the real program, headless, downloads a long queue from the demo store while a share of
# the files fail their first request, then every result is checked.
#
#   ALBUMS (300) albums of 12 one-second tracks, download limit 5, FAULTS (10) percent of the
#   track files faulty: half drop the connection halfway, half answer 503, and a few never
#   answer (the program's 60 s stall time-out ends those).
#
# Checks: the run exits 0 and every album is finished; every output file decodes with ffmpeg
# and carries its album's cover; no .partial file is left; the program's resident memory does not grow with the albums done
# (beyond what the queue itself holds); and the store's size after clearing the finished albums.
#
#   bench/soak/run.sh                        # uses build/ of the repository
#   ALBUMS=30 FAULTS=20 BUILD_DIR=build-x bench/soak/run.sh
#   PROGRAM_ARGS="--analytics-url ..."       # more options for the program (split on blanks)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
PROGRAM=$BUILD_DIR/src/zavro-downloader
STORE=$BUILD_DIR/tools/demo-store/zavro-demo-store
CLEAR=$BUILD_DIR/bench/soak/soak_clear
ALBUMS=${ALBUMS:-300}
FAULTS=${FAULTS:-10}
SEED=${SEED:-1}
WORK=${WORK:-/tmp/zavro-soak}

# shellcheck source=../demo_store.sh
. "$ROOT/bench/demo_store.sh"
require_tools "cmake --build $BUILD_DIR --target zavro-downloader zavro-demo-store soak_clear" \
    "$PROGRAM" "$STORE" "$CLEAR" ffmpeg python3

rm -rf "$WORK/data" "$WORK/music" "$WORK/home" "$WORK/run"
mkdir -p "$WORK/data" "$WORK/music" "$WORK/home" "$WORK/run" "$WORK/cache"
chmod 700 "$WORK/run"

trap 'kill "${DEMO_STORE_PID:-}" 2>/dev/null || true' EXIT
start_demo_store "$STORE" "$WORK" --cache-dir "$WORK/cache" --soak-albums "$ALBUMS" --soak-faults "$FAULTS" \
    --soak-seed "$SEED"
grep 'soak of' "$WORK/store.log" || true

# The settings of a user who chose the highest download limit.
python3 - "$WORK/data/downloader.gs" "$WORK/music" <<'PY'
import json, sys
settings = {"settingsVersion": 1, "openWithOS": False, "thememode": "ThemeMode.system", "language": "en",
            "country": "US", "defaultAudioFormat": "FLAC", "storageLocation": sys.argv[2],
            "simultaneousDownload": 5, "useProxy": False, "coverDownload": True, "goodiesDownload": True,
            "isFirstLaunch": False}
open(sys.argv[1], "w").write(json.dumps({"settings": json.dumps(settings)}))
PY

echo "soak: $ALBUMS albums x 12 tracks, limit 5, $FAULTS% faulty track files, store at $BASE_URL"
START=$(date +%s)
env HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/home/.config" \
    XDG_DATA_HOME="$WORK/home/.local/share" \
    "$PROGRAM" --headless --data-dir "$WORK/data" --store-url "$BASE_URL" \
    --update-url "${BASE_URL%/v4}/updates.json" --dest "$WORK/music" --format FLAC ${PROGRAM_ARGS:-} zvrdl://soak/ \
    >"$WORK/program.out" 2>"$WORK/program.err" </dev/null &
PID=$!

# Resident memory against albums done, once a second.
echo "seconds albums_finished rss_kib" >"$WORK/memory.txt"
while kill -0 $PID 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ {print $2}' /proc/$PID/status 2>/dev/null || true)
    hwm=$(awk '/^VmHWM:/ {print $2}' /proc/$PID/status 2>/dev/null || true)
    [ -n "$hwm" ] && PEAK=$hwm
    done_albums=$(grep -c '^album .*: finished$' "$WORK/program.out" | tr -d ' ' || true)
    [ -n "$rss" ] && echo "$(($(date +%s) - START)) ${done_albums:-0} $rss" >>"$WORK/memory.txt"
    sleep 1
done
STATUS=0
wait $PID || STATUS=$?
ELAPSED=$(($(date +%s) - START))
kill "$DEMO_STORE_PID" 2>/dev/null || true

STORE_BEFORE=$(stat -c %s "$WORK/data/downloader.gs")
# The albums' end states are checked on the store as the run left it, not on the cleared one.
cp "$WORK/data/downloader.gs" "$WORK/store-after-run.gs"
CLEARED=$("$CLEAR" "$WORK/data")

python3 - "$WORK" "$ALBUMS" "$STATUS" "$ELAPSED" "${PEAK:-0}" "$STORE_BEFORE" "$CLEARED" <<'PY'
import concurrent.futures, json, os, subprocess, sys

work, albums, status, elapsed, peak, store_before, cleared = sys.argv[1:8]
albums, status, elapsed, peak = int(albums), int(status), int(elapsed), int(peak)
problems = []

out = open(os.path.join(work, "program.out"), encoding="utf-8", errors="replace").read().splitlines()
summary = [l for l in out if l.startswith("summary:")]
print("exit status:", status, "|", summary[-1] if summary else "no summary")
if status != 0:
    problems.append("exit status %d" % status)

store = json.load(open(os.path.join(work, "store-after-run.gs")))
texts = json.loads(json.loads(store["history"])["albums"])
states = [json.loads(t)["currentState"] for t in texts]
finished = states.count("ProductState.finished")
print("albums in the history: %d, finished: %d" % (len(states), finished))
if len(states) != albums or finished != albums:
    problems.append("%d of %d albums finished" % (finished, albums))

music = os.path.join(work, "music")
audio, partial = [], []
for folder, _, files in os.walk(music):
    for f in files:
        if ".partial" in f:
            partial.append(os.path.join(folder, f))
        elif f.endswith(".flac"):
            audio.append(os.path.join(folder, f))
for folder, _, files in os.walk(os.path.join(work, "data")):
    partial += [os.path.join(folder, f) for f in files if ".partial" in f]
print("output files: %d, .partial files left: %d" % (len(audio), len(partial)))
if len(audio) != albums * 12:
    problems.append("%d audio files instead of %d" % (len(audio), albums * 12))
if partial:
    problems.append("%d .partial files left, first %s" % (len(partial), partial[0]))

def decodes(path):
    r = subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-xerror", "-i", path, "-f", "null", "-"],
                       capture_output=True, text=True)
    return path, r.returncode == 0 and not r.stderr.strip(), r.stderr.strip()

# One ffmpeg per album folder decodes all its files (starting ffmpeg once per file took most
# of an hour for 3,600 files); only a folder that fails is looked at file by file.
def folder_decodes(paths):
    command = ["ffmpeg", "-v", "error", "-nostdin", "-xerror"]
    for path in paths:
        command += ["-i", path]
    for n in range(len(paths)):
        command += ["-map", "%d:a" % n, "-f", "null", "-"]
    r = subprocess.run(command, capture_output=True, text=True)
    if r.returncode == 0 and not r.stderr.strip():
        return []
    return [(p, e) for p, ok, e in map(decodes, paths) if not ok]

folders = {}
for path in audio:
    folders.setdefault(os.path.dirname(path), []).append(path)
with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
    bad = [b for found in pool.map(folder_decodes, folders.values()) for b in found]
print("outputs that do not decode: %d" % len(bad))
if bad:
    problems.append("%d outputs do not decode, first %s: %s" % (len(bad), bad[0][0], bad[0][1][:200]))

# Every album of the soak has a cover, so every FLAC output must hold a PICTURE block.
def has_picture(path):
    with open(path, "rb") as f:
        if f.read(4) != b"fLaC":
            return False
        while True:
            header = f.read(4)
            if len(header) < 4:
                return False
            if header[0] & 0x7F == 6:
                return True
            if header[0] & 0x80:
                return False
            f.seek(int.from_bytes(header[1:], "big"), 1)

no_cover = [p for p in audio if os.sep + "original" + os.sep not in p and not has_picture(p)]
print("outputs without their cover: %d" % len(no_cover))
if no_cover:
    problems.append("%d outputs without their cover, first %s" % (len(no_cover), no_cover[0]))

# Memory against progress: the queue is all in memory from the intake on, so what is resident
# once a tenth of the albums is done must hold for the rest of the run.
samples = [tuple(map(int, l.split())) for l in open(os.path.join(work, "memory.txt")).read().splitlines()[1:]]
early = max([rss for _, n, rss in samples if n <= albums // 10] or [0])
late = max([rss for _, n, rss in samples if n >= albums // 2] or [0])
print("resident memory (MiB): peak %.1f; up to 10%% of albums done %.1f; from 50%% on %.1f; at the end %.1f"
      % (peak / 1024, early / 1024, late / 1024, (samples[-1][2] if samples else 0) / 1024))
if late > early * 1.25 + 16 * 1024:
    problems.append("memory grew with the albums done: %.1f MiB -> %.1f MiB" % (early / 1024, late / 1024))

print("store file: %d bytes with %d albums; after clearing the finished: %s" % (int(store_before), albums, cleared))
print("wall time: %d s" % elapsed)
if problems:
    print("SOAK FAILED:")
    for p in problems:
        print("  - " + p)
    sys.exit(1)
print("soak passed")
PY
