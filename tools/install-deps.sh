#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing, so a warm machine is quick.
set -euo pipefail
pkgs=(cmake ninja-build g++ ccache libgtest-dev libgmock-dev libbenchmark-dev libwxgtk3.2-dev libegl-dev libgl-dev
      libgl1-mesa-dri libdw-dev libsdl2-dev libvorbis-dev libogg-dev xvfb xauth clang libclang-rt-14-dev lld
      sox
      # The editor's smoke test: a window manager, keys and clicks, window lists and pictures of the display.
      openbox xdotool x11-utils imagemagick)
missing=()
for p in "${pkgs[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
