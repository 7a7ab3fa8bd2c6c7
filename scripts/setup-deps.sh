#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs to build, test and run, when any is missing.
# With ZEM_OFFLINE=1 it checks and installs nothing, for machines without a network or without dpkg.
set -euo pipefail

if [ "${ZEM_OFFLINE:-0}" = 1 ]; then
    echo "ZEM_OFFLINE=1: not checking or installing the Debian packages" >&2
    exit 0
fi

packages=(
    cmake make g++ pkg-config python3 file gdb
    qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
    libsqlite3-dev sqlite3
    libglib2.0-dev mdbtools-dev mdbtools
    fonts-dejavu-core qt6ct adwaita-icon-theme
    xvfb xauth x11-utils x11-xserver-utils xdotool openbox xcompmgr imagemagick dbus xclip
    libxcb1-dev libxcb-shape0-dev
    clang libclang-rt-14-dev clang-format
    desktop-file-utils shared-mime-info libxml2-utils xdg-utils dpkg-dev libfile-mimeinfo-perl groff-base
    libpng-dev
    trayer kwin-x11 sway xwayland man-db
)

# The font packages the test suite's own fontconfig file names.
fonts_conf="$(dirname "$0")/../tests/fonts.conf"
read -r -a font_packages <<<"$(sed -n 's/^ *Debian packages: \(.*\) -->$/\1/p' "$fonts_conf")"
packages+=("${font_packages[@]}")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
