#!/usr/bin/env bash
# Builds and runs every test: the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer, then each
# libFuzzer target for a short bounded run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake --workflow --preset test
if ls */*/fuzz/*.cpp */fuzz/*.cpp >/dev/null 2>&1; then
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz
    fails=0
    for f in build/fuzz/fuzz_*; do
        [ -x "$f" ] || continue
        echo "== $(basename "$f")"
        mkdir -p "build/fuzz/corpus/$(basename "$f")"
        if ! LSAN_OPTIONS=suppressions=$PWD/cmake/lsan.supp "$f" -max_total_time="${FUZZ_SECONDS:-30}" \
                -rss_limit_mb=4096 "build/fuzz/corpus/$(basename "$f")" > "build/fuzz/$(basename "$f").log" 2>&1; then
            tail -n 40 "build/fuzz/$(basename "$f").log"
            fails=$((fails + 1))
        fi
    done
    if ((fails)); then
        echo "$fails fuzz target(s) failed"
        exit 1
    fi
fi
