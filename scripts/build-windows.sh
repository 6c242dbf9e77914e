#!/usr/bin/env bash
# Cross-builds the whole program for 64-bit Windows with mingw-w64: zavro-downloader.exe and the
# tagger, against the Qt for mingw of the shared toolchains folder and libraries built from
# Debian's own source packages.
#
# The Qt is unpacked and the libraries are built into a cache folder outside the checkout, once:
# each library is rebuilt only when its Debian version, its recipe or the Qt changes.
#
#   scripts/build-windows.sh [cmake options for the program]
#   scripts/build-windows.sh --print-toolchains   prints the toolchains folder found (status 3: none)
#   env: ZAVRO_TOOLCHAINS   the shared toolchains folder (default: ../shared/toolchains of the
#                           checkout, else /work/shared/toolchains)
#        ZAVRO_WINDOWS_CACHE  the cache (default: ${XDG_CACHE_HOME:-$HOME/.cache}/zavro-windows)
#        WINDOWS_APP_BUILD_DIR  the program's build folder (default: build-windows-app)
#        JOBS               parallel jobs (default: the number of processors)
# Exit status 3: no toolchains folder (nothing was built).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}
CACHE=${ZAVRO_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zavro-windows}
APP_BUILD=${WINDOWS_APP_BUILD_DIR:-build-windows-app}
T0=$SECONDS
log() { printf 'build-windows [%4ds] %s\n' $((SECONDS - T0)) "$*"; }

find_toolchains() {
    local d candidates=("$ROOT/../shared/toolchains" /work/shared/toolchains)
    # A folder that is named is the only one looked at.
    [ -n "${ZAVRO_TOOLCHAINS:-}" ] && candidates=("$ZAVRO_TOOLCHAINS")
    for d in "${candidates[@]}"; do
        if [ -n "$d" ] && [ -f "$d/qt6.4.2-mingw64.tar.xz" ] && [ -f "$d/SHA256SUMS" ]; then
            (cd "$d" && pwd)
            return 0
        fi
    done
    return 1
}
if ! TOOLCHAINS=$(find_toolchains); then
    [ "${1:-}" = --print-toolchains ] && exit 3
    echo "build-windows: NO TOOLCHAINS FOLDER (qt6.4.2-mingw64.tar.xz): set ZAVRO_TOOLCHAINS;" \
        "the whole program is not built for Windows" >&2
    exit 3
fi
if [ "${1:-}" = --print-toolchains ]; then
    echo "$TOOLCHAINS"
    exit 0
fi

scripts/install-deps.sh

# deb-src entries, as the toolchain's own build script adds them.
if ! grep -rqs '^Types: deb-src' /etc/apt/sources.list.d/ /etc/apt/sources.list 2>/dev/null; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    $SUDO apt-get update -q
fi

mkdir -p "$CACHE"
CACHE=$(cd "$CACHE" && pwd)

# --- Qt -----------------------------------------------------------------------------------------
QT_SHA=$(awk '$2 == "qt6.4.2-mingw64.tar.xz" { print $1 }' "$TOOLCHAINS/SHA256SUMS")
QT_ROOT=$CACHE/qt-${QT_SHA:0:12}
Q=$QT_ROOT/qt
if [ ! -f "$QT_ROOT/.unpacked" ]; then
    log "checking and unpacking the Qt for mingw into $QT_ROOT"
    echo "$QT_SHA  $TOOLCHAINS/qt6.4.2-mingw64.tar.xz" | sha256sum -c --quiet -
    rm -rf "$QT_ROOT"
    mkdir -p "$QT_ROOT"
    tar -xJf "$TOOLCHAINS/qt6.4.2-mingw64.tar.xz" -C "$QT_ROOT"
    touch "$QT_ROOT/.unpacked"
fi
TOOLCHAIN_FILE=$Q/mingw64-toolchain.cmake
HOST_QT=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)

# --- libraries from Debian's source packages ------------------------------------------------------
# One line per library: name, Debian source package, build kind, configure options, and a shell
# command run in the prefix after the install (optional). A new library is one more line here (and its find_package/pkg_check_modules in the program's CMake).
# TagLib's package file does not say that the library is static; and its "-lz" must find the
# static zlib (a copy in the prefix comes first): the tagger runs on its own, away from any DLL.
# libarchive would learn whether zlib wants ZLIB_WINAPI by running a test program, which a cross
# build cannot (cmake 3.25 crashes trying): Debian's static mingw zlib does not, so it is given.
DEPS=$CACHE/deps-${QT_SHA:0:12}
SRC=$CACHE/src
RECIPES=(
    "qcoro|qcoro|qt-cmake|-DUSE_QT_VERSION=6 -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DQCORO_BUILD_EXAMPLES=OFF -DQCORO_WITH_QTDBUS=OFF -DQCORO_WITH_QTWEBSOCKETS=OFF -DQCORO_WITH_QML=OFF -DQCORO_WITH_QTQUICK=OFF -DQCORO_WITH_QTTEST=OFF"
    "taglib|taglib|cmake|-DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_BINDINGS=OFF -DWITH_ZLIB=ON -DCMAKE_CXX_FLAGS=-I/usr/include/utf8cpp -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a|sed -i 's/^Cflags: /Cflags: -DTAGLIB_STATIC /' lib/pkgconfig/taglib.pc && cp /usr/x86_64-w64-mingw32/lib/libz.a lib/"
    "libarchive|libarchive|cmake|-DBUILD_SHARED_LIBS=OFF -DENABLE_TEST=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_UNZIP=OFF -DENABLE_ZLIB=ON -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_WINAPI=OFF -DZLIB_WINAPI_WITH_LIB=/usr/x86_64-w64-mingw32/lib/libz.a -DENABLE_BZip2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_LZ4=OFF -DENABLE_LIBB2=OFF -DENABLE_LZO=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF -DENABLE_ICONV=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_PCREPOSIX=OFF -DENABLE_PCRE2POSIX=OFF -DENABLE_LibGCC=OFF -DENABLE_WERROR=OFF -DENABLE_INSTALL=ON"
    "libsodium|libsodium|autotools|--disable-shared --enable-static --disable-pie"
    "simdjson|simdjson|cmake|-DBUILD_SHARED_LIBS=OFF -DSIMDJSON_DEVELOPER_MODE=OFF"
    "flac|flac|cmake|-DBUILD_SHARED_LIBS=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DWITH_FORTIFY_SOURCE=OFF -DWITH_STACK_PROTECTOR=OFF|sed -i 's/^Cflags: /Cflags: -DFLAC__NO_DLL /' lib/pkgconfig/flac.pc"
    "libebur128|libebur128|cmake|-DBUILD_SHARED_LIBS=OFF"
)

fetch_source() { # package -> prints the unpacked folder
    local pkg=$1 dsc
    mkdir -p "$SRC/$pkg"
    dsc=$(ls "$SRC/$pkg"/*.dsc 2>/dev/null | head -n1 || true)
    if [ -z "$dsc" ]; then
        (cd "$SRC/$pkg" && apt-get source --download-only "$pkg" >"$SRC/$pkg/apt-source.log" 2>&1) || {
            apt-get update -q >/dev/null
            (cd "$SRC/$pkg" && apt-get source --download-only "$pkg" >"$SRC/$pkg/apt-source.log" 2>&1)
        }
        dsc=$(ls "$SRC/$pkg"/*.dsc | head -n1)
    fi
    if [ ! -d "$SRC/$pkg/tree" ]; then
        dpkg-source --no-check -x "$dsc" "$SRC/$pkg/tree" >/dev/null
    fi
    echo "$SRC/$pkg/tree"
}

build_dep() { # recipe line
    local name pkg kind opts post tree version stamp want
    IFS='|' read -r name pkg kind opts post <<<"$1"
    tree=$(fetch_source "$pkg")
    version=$(sed -n 's/^Version: //p' "$SRC/$pkg"/*.dsc | head -n1)
    stamp=$DEPS/.built-$name
    want="$pkg $version | $kind $opts | $post"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
        return 0
    fi
    log "building $pkg $version for mingw"
    local b=$CACHE/build/$name
    rm -rf "$b"
    mkdir -p "$b" "$DEPS"
    # shellcheck disable=SC2086
    case $kind in
    qt-cmake)
        "$Q/bin/qt-cmake" -G Ninja -S "$tree" -B "$b" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$DEPS" "${HOST_QT[@]}" $opts >"$b.log" 2>&1 ;;
    cmake)
        cmake -G Ninja -S "$tree" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_FILE" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS" $opts >"$b.log" 2>&1 ;;
    autotools)
        # Debian's source has no generated configure: it is made as Debian's own build does.
        [ -x "$tree/configure" ] || (cd "$tree" && autoreconf -fi) >"$b.log" 2>&1
        (cd "$b" && "$tree/configure" --host=x86_64-w64-mingw32 --prefix="$DEPS" \
            CC=x86_64-w64-mingw32-gcc-posix $opts) >>"$b.log" 2>&1 ;;
    esac || { tail -n 40 "$b.log"; exit 1; }
    if [ "$kind" = autotools ]; then
        build_cmd make -C "$b" -j"$JOBS" install >>"$b.log" 2>&1 || { tail -n 40 "$b.log"; exit 1; }
    else
        build_cmd cmake --build "$b" --parallel "$JOBS" --target install >>"$b.log" 2>&1 ||
            { tail -n 40 "$b.log"; exit 1; }
    fi
    if [ -n "$post" ]; then
        (cd "$DEPS" && eval "$post")
    fi
    echo "$want" >"$stamp"
}

# The machine's build gate where there is one, else the command itself.
build_cmd() {
    if [ -x /work/bin/build ]; then /work/bin/build "$@"; else "$@"; fi
}

for recipe in "${RECIPES[@]}"; do
    build_dep "$recipe"
done
# nlohmann/json is headers only: the host's package, with its CMake package, as it is.
if [ ! -f "$DEPS/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" ] ||
    ! cmp -s /usr/include/nlohmann/json.hpp "$DEPS/include/nlohmann/json.hpp"; then
    mkdir -p "$DEPS/include" "$DEPS/share/cmake"
    cp -r /usr/include/nlohmann "$DEPS/include/"
    cp -r /usr/share/cmake/nlohmann_json "$DEPS/share/cmake/"
fi
log "libraries ready in $DEPS"

# --- the program ------------------------------------------------------------------------------
export PKG_CONFIG_LIBDIR=$DEPS/lib/pkgconfig
export PKG_CONFIG_PATH=
"$Q/bin/qt-cmake" -G Ninja -S . -B "$APP_BUILD" -DCMAKE_BUILD_TYPE=Release "${HOST_QT[@]}" \
    -DQT_ADDITIONAL_PACKAGES_PREFIX_PATH="$DEPS" -DCMAKE_PREFIX_PATH="$DEPS" -DZAVRO_BUILD_TESTS=OFF -DZAVRO_BUILD_BENCH=OFF \
    -DCMAKE_C_COMPILER_LAUNCHER="$(command -v ccache || true)" \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" "$@" >"$APP_BUILD.configure.log" 2>&1 ||
    { tail -n 60 "$APP_BUILD.configure.log"; exit 1; }
# The screenshot renderer is built too: it shows the window of this build under wine.
build_cmd cmake --build "$APP_BUILD" --parallel "$JOBS" --target zavro-downloader tagger zavro-screenshots
log "built $APP_BUILD/src/zavro-downloader.exe and $APP_BUILD/tools/tagger/tagger.exe"
echo "QT_PREFIX=$Q" >"$APP_BUILD/windows-paths.env"
echo "DEPS_PREFIX=$DEPS" >>"$APP_BUILD/windows-paths.env"
