#!/usr/bin/env bash
# Makes the portable Windows folder and dist/zavro-downloader-windows-x64.zip from the build of
# scripts/build-windows.sh: the program, every DLL it and its plugins import, the Qt plugins, the
# QML modules the window imports, qt.conf, the tagger and the licence files.
#
#   scripts/deploy-windows.sh        (after scripts/build-windows.sh)
#   env: WINDOWS_APP_BUILD_DIR   the program's build folder (default: build-windows-app)
# Leaves the folder in $WINDOWS_APP_BUILD_DIR/deploy/zavro-downloader and prints the zip's path.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
APP_BUILD=${WINDOWS_APP_BUILD_DIR:-build-windows-app}
APP_BUILD=$(cd "$APP_BUILD" && pwd)
# shellcheck source=/dev/null
. "$APP_BUILD/windows-paths.env"
Q=$QT_PREFIX
OUT=$APP_BUILD/deploy/zavro-downloader
ZIP=$ROOT/dist/zavro-downloader-windows-x64.zip
OBJDUMP=x86_64-w64-mingw32-objdump
DLL_DIRS=("$Q/bin" "$DEPS_PREFIX/bin" /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)

rm -rf "$OUT"
mkdir -p "$OUT/plugins" "$OUT/qml" "$OUT/licenses" "$ROOT/dist"
cp "$APP_BUILD/src/zavro-downloader.exe" "$APP_BUILD/tools/tagger/tagger.exe" "$OUT/"

for dir in platforms tls imageformats; do
    mkdir -p "$OUT/plugins/$dir"
done
cp "$Q/plugins/platforms/qwindows.dll" "$OUT/plugins/platforms/"
cp "$Q/plugins/tls/qschannelbackend.dll" "$Q/plugins/tls/qcertonlybackend.dll" "$OUT/plugins/tls/"
cp "$Q/plugins/imageformats/"*.dll "$OUT/plugins/imageformats/"

# The QML modules the window's files import, as Qt's own scanner finds them, with what they need.
scanner=/usr/lib/qt6/libexec/qmlimportscanner
"$scanner" -rootPath "$ROOT/src/views" -importPath "$Q/qml" >"$APP_BUILD/deploy/qml-imports.json"
python3 - "$APP_BUILD/deploy/qml-imports.json" "$Q/qml" "$OUT/qml" <<'PY'
import json, os, shutil, sys
imports, qml_root, out = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3]
paths = set()
for entry in json.load(open(imports)):
    path = entry.get("path")
    if entry.get("type") == "module" and path and os.path.realpath(path).startswith(qml_root + os.sep):
        paths.add(os.path.realpath(path))
# A module's folder holds its submodules' folders too: only those imported are taken, and the
# implementation modules a plugin loads by itself ("impl", "quickimpl"), which no file imports.
def has_qmldir(d):
    return os.path.isfile(os.path.join(d, "qmldir"))
for path in sorted(paths):
    for sub in ("impl", "quickimpl"):
        if has_qmldir(os.path.join(path, sub)):
            paths.add(os.path.join(path, sub))
def copy_module(src, dst):
    os.makedirs(dst, exist_ok=True)
    for name in os.listdir(src):
        s, d = os.path.join(src, name), os.path.join(dst, name)
        if os.path.isdir(s):
            if not has_qmldir(s) and name != "designer":
                copy_module(s, d)
        elif not name.endswith((".qmltypes", ".debug")):
            shutil.copy2(s, d)
for path in sorted(paths):
    copy_module(path, os.path.join(out, os.path.relpath(path, qml_root)))
PY

# Every DLL that the executables and the copied DLLs import, found in the build's folders; what
# is found in none of them is Windows' own.
declare -A seen=()
queue=()
while IFS= read -r -d '' f; do queue+=("$f"); done < <(find "$OUT" \( -iname '*.exe' -o -iname '*.dll' \) -print0)
while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r dll; do
        key=${dll,,}
        [ -n "${seen[$key]:-}" ] && continue
        seen[$key]=1
        for d in "${DLL_DIRS[@]}"; do
            if [ -f "$d/$dll" ]; then
                cp "$d/$dll" "$OUT/"
                queue+=("$OUT/$dll")
                break
            fi
        done
    done < <("$OBJDUMP" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

cat >"$OUT/qt.conf" <<'CONF'
[Paths]
Prefix = .
Plugins = plugins
QmlImports = qml
CONF

# Licences: Qt's and the libraries' from their Debian sources, the compiler runtime's, the fonts'.
L=$OUT/licenses
cp /usr/share/common-licenses/LGPL-3 "$L/Qt-LGPL-3.txt"
cp /usr/share/common-licenses/GPL-3 "$L/GPL-3.txt"
SRC=$(dirname "$DEPS_PREFIX")/src
cp "$SRC/taglib/tree/COPYING.LGPL" "$L/TagLib-LGPL-2.1.txt"
cp "$SRC/taglib/tree/COPYING.MPL" "$L/TagLib-MPL-1.1.txt"
cp "$SRC/libarchive/tree/COPYING" "$L/libarchive.txt"
cp "$SRC/libsodium/tree/LICENSE" "$L/libsodium.txt"
cp "$SRC/qcoro/tree/LICENSES/MIT.txt" "$L/QCoro-MIT.txt"
cp "$SRC/simdjson/tree/LICENSE" "$L/simdjson.txt"
cp "$SRC/flac/tree/COPYING.Xiph" "$L/libFLAC-BSD.txt"
cp "$SRC/libebur128/tree/COPYING" "$L/libebur128-MIT.txt"
cp /usr/share/doc/nlohmann-json3-dev/copyright "$L/nlohmann-json.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$L/zlib.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$L/mingw-w64-gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$L/mingw-w64-runtime.txt"
cp "$ROOT/src/assets/LICENSES.md" "$L/assets.md"
cp "$ROOT/src/assets/fonts/"copyright-fonts-*.txt "$L/"

rm -f "$ZIP"
(cd "$(dirname "$OUT")" && zip -qr -9 "$ZIP" "$(basename "$OUT")")
echo "$ZIP"
