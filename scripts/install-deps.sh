#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test the program.
# Idempotent: packages already present are not touched, and the package lists are only
# refreshed when something is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config git clang-14 libclang-rt-14-dev clang-format
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-svg-dev
    libqt6svg6 qt6-qpa-plugins
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
    qml6-module-qtquick-window qml6-module-qtquick-layouts qml6-module-qtqml-workerscript
    qml6-module-qttest qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qml6-module-qtqml
    qml6-module-qtqml-models
    qcoro-qt6-dev nlohmann-json3-dev libsimdjson-dev libtag1-dev libarchive-dev libsodium-dev zlib1g-dev
    libflac-dev libebur128-dev
    ffmpeg zip unzip xvfb xauth fonts-wqy-microhei dbus-daemon openssl
    at-spi2-core python3-pyatspi dbus
    g++-mingw-w64-x86-64-posix wine wine64 osslsigncode
    desktop-file-utils appstream dpkg-dev xdg-utils librsvg2-bin
    libz-mingw-w64-dev libutfcpp-dev xz-utils autoconf automake libtool
    xdotool python3
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
