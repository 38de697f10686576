#!/usr/bin/env bash
# Builds everything and writes the sample game data set into SampleData/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake --workflow --preset run
if [ -x build/run/tools/sampledata/generator/sampledata ]; then
    build/run/tools/sampledata/generator/sampledata SampleData
    echo "Sample data written to SampleData/"
fi
