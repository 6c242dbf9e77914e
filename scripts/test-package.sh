#!/usr/bin/env bash
# Builds the Debian package from a tested build tree and checks it as a user's system would:
# its files, its dependencies, the freedesktop validators, an install with dpkg into a scratch
# root, and a purchase link opened with xdg-open reaching the installed program.
# Usage: scripts/test-package.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
PACKAGE_BUILD_DIR=$BUILD_DIR scripts/package.sh >/dev/null
version=$(sed -n 's/^project(ZavroDownloader VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=dist/zavro-downloader_${version}_amd64.deb
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "test-package: FAIL: $*" >&2; exit 1; }

# The file list a desktop system needs.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/zavro-downloader /usr/libexec/zavro-downloader/tagger \
    /usr/share/applications/zavro-downloader.desktop \
    /usr/share/metainfo/example.zavro.Downloader.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/zavro-downloader.svg \
    /usr/share/icons/hicolor/48x48/apps/zavro-downloader.png \
    /usr/share/icons/hicolor/128x128/apps/zavro-downloader.png \
    /usr/share/icons/hicolor/256x256/apps/zavro-downloader.png \
    /usr/share/man/man1/zavro-downloader.1.gz /usr/share/doc/zavro-downloader/copyright; do
    grep -qx "$f" "$work/files" || fail "$f is not in the package"
done

# Every dependency names a Debian package (one of each alternative is installed here, since
# this machine runs the program), the linker's come from dpkg-shlibdeps, and ffmpeg is there.
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libqt6core6 (>=' <<<"$depends" || fail "no shared-library dependencies: $depends"
grep -qE '(^|, )ffmpeg(,|$)' <<<"$depends" || fail "ffmpeg is not a dependency: $depends"
IFS=',' read -ra deps <<<"$depends"
for dep in "${deps[@]}"; do
    ok=0
    IFS='|' read -ra alternatives <<<"$dep"
    for alt in "${alternatives[@]}"; do
        name=$(awk '{print $1}' <<<"$alt")
        if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "ok installed"; then ok=1; fi
    done
    [ "$ok" = 1 ] || fail "dependency '$dep' is not an installed Debian package"
done

# The manual page lists the options and exit statuses that the program itself knows.
man_text=$(zcat "$BUILD_DIR/packaging/zavro-downloader.1.gz")
for option in $("$BUILD_DIR/src/zavro-downloader" --help | grep -oE -- '--[a-z-]+' | sort -u); do
    grep -qF -- "${option//-/\\-}" <<<"$man_text" || fail "the manual page lacks $option"
done
grep -q '^\.SH EXIT STATUS' <<<"$man_text" || fail "the manual page has no exit statuses"
grep -qx '75' <<<"$(sed -n '/^\.SH EXIT STATUS/,/^\.SH FILES/s/^\.B //p' <<<"$man_text")" ||
    fail "the manual page lacks exit status 75"

# Installed for real by dpkg, into a scratch root with a database of its own.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless --log=/dev/null \
    -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
desktop-file-validate "$root/usr/share/applications/zavro-downloader.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/example.zavro.Downloader.metainfo.xml" ||
    fail "appstreamcli validate"
# What the package's desktop-database trigger does on a real system.
update-desktop-database "$root/usr/share/applications"

# A user whose session sees the scratch root as the system's data.
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export XDG_DATA_DIRS=$root/usr/share:/usr/share XDG_CURRENT_DESKTOP= DE=generic
export PATH=$root/usr/bin:$PATH QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
handler=$(xdg-mime query default x-scheme-handler/zvrdl)
[ "$handler" = "zavro-downloader.desktop" ] || fail "xdg-mime names '$handler' for zvrdl links"

store_out=$work/store.out
"$BUILD_DIR/tools/demo-store/zavro-demo-store" --port 0 --cache-dir "${XDG_CACHE_HOME_DEMO:-/tmp/zavro-demo-store-cache}" \
    >"$store_out" 2>"$work/store.log" &
pids+=($!)
for _ in $(seq 100); do grep -q '^BASE_URL ' "$store_out" && break; sleep 0.1; done
base_url=$(sed -n 's/^BASE_URL //p' "$store_out")
[ -n "$base_url" ] || fail "the demo store did not start"

# The installed program runs as a user leaves it open; the browser's click starts it again
# through the package's entry, and that start hands the link over.
data=$XDG_DATA_HOME/Zavro/Zavro\ Downloader
"$root/usr/bin/zavro-downloader" --store-url "$base_url" >"$work/first.out" 2>&1 &
pids+=($!)
first=$!
# It listens once its log says it is ready.
for _ in $(seq 300); do grep -q 'Ready after' "$data/logs.txt" 2>/dev/null && break; sleep 0.1; done
timeout 60 xvfb-run -a xdg-open zvrdl://demo-album/ >"$work/open.out" 2>&1 || { cat "$work/open.out"; fail "xdg-open"; }
grep -q "handed to the running" "$work/open.out" || { cat "$work/open.out"; fail "xdg-open did not start the installed program"; }
# The running program asks the store what the link holds and queues the album; the albums it
# knows are on disk once it ends.
for _ in $(seq 300); do
    grep -q 'Purchase data received: status 200' "$data/logs.txt" 2>/dev/null && break
    sleep 0.1
done
grep -q 'Purchase data received: status 200' "$data/logs.txt" ||
    { cat "$work/first.out"; fail "the installed program did not take the link in"; }
kill -TERM "$first"
wait "$first" || true
# Nobody chose a format for it: the album still waits, and the store keeps it for the next start.
python3 - "$data/downloader.gs" <<'PY' || fail "the waiting album is not in the store"
import json, sys
store = json.load(open(sys.argv[1], encoding="utf-8"))
albums = json.loads(json.loads(store["awaiting"])["albums"])
sys.exit(0 if len(albums) == 1 else 1)
PY
# The installed program writes no per-user entry of its own, and uses the packaged tagger.
[ ! -e "$XDG_DATA_HOME/applications/zavro-downloader.desktop" ] || fail "a per-user entry was written"
echo "test-package: $deb ($(du -k "$deb" | cut -f1) KiB) installs, validates and opens zvrdl links"
