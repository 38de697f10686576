#!/usr/bin/env bash
# Builds and runs every test: each libFuzzer target for a short bounded run, then the unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (their summary closes the output).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake --preset test
cmake --build --preset test

if find . -path ./build -prune -o -path '*/fuzz/*.cpp' -print | grep -q .; then
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz
    fails=0
    for f in build/fuzz/*/*/fuzz_* build/fuzz/*/fuzz_*; do
        [ -f "$f" ] && [ -x "$f" ] || continue
        name=$(basename "$f")
        mkdir -p "build/fuzz/corpus/$name"
        echo "== fuzzing $name for ${FUZZ_SECONDS:-30} s"
        if ! LSAN_OPTIONS=suppressions=$PWD/cmake/lsan.supp "$f" -max_total_time="${FUZZ_SECONDS:-30}" \
                -rss_limit_mb=4096 "build/fuzz/corpus/$name" > "build/fuzz/$name.log" 2>&1; then
            tail -n 40 "build/fuzz/$name.log"
            fails=$((fails + 1))
        fi
    done
    if ((fails)); then
        echo "$fails fuzz target(s) failed"
        exit 1
    fi
fi

ctest --preset test
