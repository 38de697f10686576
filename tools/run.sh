#!/usr/bin/env bash
# Builds everything, writes the sample game data set into SampleData/ and starts the editor on it. Arguments go to
# the editor (a level file to open). Without a display the editor runs on a virtual one (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake --workflow --preset run
build/run/tools/sampledata/generator/sampledata SampleData
echo "Sample data written to SampleData/"
editor=(build/run/app/ZYNEditor -data SampleData "$@")
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "${editor[@]}"
fi
echo "No display: the editor runs on a virtual one; stop it with Ctrl+C."
exec xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "${editor[@]}"
