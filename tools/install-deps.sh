#!/usr/bin/env bash
# Installs the Debian packages the engine builds, runs and tests with; skips what is present.
# With --fuzz, also clang and its libFuzzer runtime for the fuzz targets (make fuzz); with --bench,
# the peers the benchmarks run beside the engine (make bench).
set -euo pipefail

PACKAGES=(
  xvfb xauth xdotool libgl1-mesa-dri libegl1 libegl-dev libgl-dev mesa-utils
  libsdl2-dev libx11-dev libepoxy-dev libimgui-dev libstb-dev libassimp-dev assimp-utils
  libfreetype-dev fonts-dejavu-core
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  mono-devel libmono-2.0-dev mono-xbuild
  libbullet-dev libsndfile1-dev libmpg123-dev libopenal-dev rapidjson-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev ccache pkg-config cmake g++ make clang-format git
)
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi
if [ "${1:-}" = "--bench" ]; then
  PACKAGES+=(godot3)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
