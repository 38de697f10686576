#!/usr/bin/env bash
# Builds and runs every test. One clang build carries AddressSanitizer and UndefinedBehaviorSanitizer for the
# libraries, the unit tests and the fuzz targets together; a g++ build checks g++'s warnings, parsing every file, the
# tests' too, on its own and every target's files together (no code). Every fuzz target then runs from its seed
# corpus, in parallel, within one fuzzing budget; the unit tests run last, so their summary and the time of each stage
# close the output. The g++ build runs beside the fuzz targets and the unit tests at the lowest priority: the tests
# wait on windows, timers and the display for much of their time, and the compiler takes only what they leave.
#
# FUZZ_BUDGET  wall-clock seconds of the fuzz stage, shared by all targets (default 112)
# FUZZ_FLOOR   the least any one target runs, in seconds (default 5)
# FUZZ_SEED    the fuzzers' random seed (default 1, so a failure found here shows again on the next run; 0 draws one)
# FUZZ_TIMEOUT wall-clock seconds one input may take before it counts as a hang (default 30; a shared machine needs more)
# JOBS         parallel jobs (default: the processors this process may use)
# TEST_TIMEOUT seconds any one unit test may run (default: the preset's 600; a heavily shared machine needs more)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths relative to the checkout, so that every checkout of the tree on this machine shares one compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# The test executables use a precompiled header; ccache can only reuse those compilations when told to.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

stages=()
stage_start=0
stage_cpu=0
# Processor seconds used so far by finished child processes: wall time on a loaded or smaller machine follows from
# it, so the report gives both.
# (times must run in this shell, not in a pipe or a substitution, to see this shell's children.)
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
cpu_now=0
child_cpu() {
    times > "$times_file"
    cpu_now=$(awk 'NR == 2 {
        n = 0
        for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); n += t[1] * 60 + t[2] }
        printf "%d", n }' "$times_file")
}
begin() { stage_start=$(date +%s); child_cpu; stage_cpu=$cpu_now; echo "== $1"; }
end() {
    child_cpu
    stages+=("$(printf '%-12s %5d s  %6d processor-s' "$1" $(($(date +%s) - stage_start)) $((cpu_now - stage_cpu)))")
}
report() {
    echo
    echo "Stage times ($jobs jobs):"
    printf '  %s\n' "${stages[@]}"
}
fail() {
    echo "test.sh: $1"
    report
    exit 1
}

begin install
tools/install-deps.sh || fail "installing the packages failed"
end install

begin configure
cmake --preset test > build-configure-test.log 2>&1 || { cat build-configure-test.log; fail "configure (test) failed"; }
cmake --preset warnings > build-configure-warnings.log 2>&1 ||
    { cat build-configure-warnings.log; fail "configure (warnings) failed"; }
rm -f build-configure-test.log build-configure-warnings.log
end configure

# The compilers' heaps in large pages where the system gives them on request: fewer page faults and address-cache
# misses, about a tenth off g++'s time here.
compile_tunables=glibc.malloc.hugetlb=1${GLIBC_TUNABLES:+:$GLIBC_TUNABLES}

begin build
GLIBC_TUNABLES=$compile_tunables cmake --build --preset test -j "$jobs" || fail "the test build failed"
end build

# The g++ build in a session of its own, not a child of this shell: its processor time stays out of the stages
# beside it (times counts only this shell's children), and it writes its time and then its status when it ends.
warnings_log=build-warnings.log
warnings_times=$(mktemp)
warnings_status=$(mktemp)
warnings_pid=
stop_warnings() {
    [ -n "$warnings_pid" ] && [ ! -s "$warnings_status" ] && kill -- -"$warnings_pid" 2> /dev/null
    rm -f "$times_file" "$warnings_times" "$warnings_status"
}
trap stop_warnings EXIT
echo "== warnings (in the background, at the lowest priority)"
warnings_start=$(date +%s)
warnings_group=$(mktemp)
# A session of its own is also a scheduling group of its own where the kernel groups sessions (autogroup): the
# processors are shared fairly between the groups whatever their processes' nice values, and the build took half of
# them from the tests. The group itself is lowered too.
GLIBC_TUNABLES=$compile_tunables setsid -f nice -n 19 bash -c \
    'echo $$ > "$5"; { [ -w /proc/self/autogroup ] && echo 19 > /proc/self/autogroup; } 2> /dev/null
     cmake --build --preset warnings -j "$1" > "$2" 2>&1; status=$?; times > "$3"; echo $status > "$4"' \
    warnings "$jobs" "$warnings_log" "$warnings_times" "$warnings_status" "$warnings_group"
while [ ! -s "$warnings_group" ]; do sleep 0.1; done
warnings_pid=$(cat "$warnings_group")
rm -f "$warnings_group"
# Waits for the g++ build and adds its stage; prints its log when it failed.
finish_warnings() {
    while [ ! -s "$warnings_status" ]; do sleep 1; done
    local cpu
    cpu=$(awk 'NR == 2 {
        n = 0
        for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); n += t[1] * 60 + t[2] }
        printf "%d", n }' "$warnings_times")
    stages+=("$(printf '%-12s %5d s  %6d processor-s  (beside fuzz and unit tests)' warnings \
        $(($(date +%s) - warnings_start)) "${cpu:-0}")")
    if [ "$(cat "$warnings_status")" != 0 ]; then
        echo
        echo "== the g++ build failed; its log:"
        cat "$warnings_log"
        return 1
    fi
    rm -f "$warnings_log"
}

fuzz_failed=0
manifest=build/test/fuzz-targets.txt
if [ -s "$manifest" ]; then
    begin fuzz
    # Absolute: a target may make another folder current while it runs (the editor opens its data there).
    seeds=$root/build/test/fuzz/seeds
    corpus=$root/build/test/fuzz/corpus
    crashes=$root/build/test/fuzz/crashes
    logs=$root/build/test/fuzz/logs
    rm -rf "$seeds" "$logs" "$crashes"
    mkdir -p "$seeds" "$corpus" "$crashes" "$logs"
    build/test/tools/sampledata/fuzzseeds/fuzzseeds "$seeds" || fail "writing the fuzz seeds failed"
    count=$(grep -c . "$manifest")
    budget=${FUZZ_BUDGET:-112}
    floor=${FUZZ_FLOOR:-5}
    seed=${FUZZ_SEED:-1}
    timeout=${FUZZ_TIMEOUT:-30}
    # The targets run in rounds of one per core; the rounds share the budget, each target at least the floor.
    rounds=$(((count + jobs - 1) / jobs))
    share=$((budget / rounds))
    ((share < floor)) && share=$floor
    echo "$count fuzz targets, $share s each, $jobs at a time"
    export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp"
    export SDL_AUDIODRIVER=dummy
    # The targets run one per core already: the software rasterizer draws on each target's own thread rather than
    # starting a thread per core in every target, which left each of them waiting on the others' threads.
    export LP_NUM_THREADS=0
    # A single allocation of 1 GB or more fails the target: every reader must refuse a size its bytes cannot hold
    # before it allocates for it.
    # The fuzzer weighs its inputs by their rare features and, by default, counts a feature rare until it has been
    # seen 255 times: it then searches that list for every feature of every input, up to a third of the time of a
    # target that touches much code. At 32 the targets run more inputs and find at least as many features.
    run_one() {
        local name=$1 exe=$2
        mkdir -p "$corpus/$name" "$seeds/$name"
        "$exe" -seed="$seed" -max_total_time="$share" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout="$timeout" \
            -print_final_stats=1 \
            -entropic_feature_frequency_threshold=32 \
            -artifact_prefix="$crashes/$name-" "$corpus/$name" "$seeds/$name" > "$logs/$name.log" 2>&1
    }
    export -f run_one
    export share seed seeds corpus crashes logs timeout
    # A failed target leaves its log; the summary below names it and prints how to reproduce the crash.
    xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1" || echo "$0" >> "'"$logs"'/failed"' < "$manifest"
    while read -r name exe; do
        rate=$(grep -o 'average_exec_per_sec: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$')
        runs=$(grep -o 'number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$')
        printf '  %-28s %8s inputs %6s/s\n' "$name" "${runs:-?}" "${rate:-?}"
    done < "$manifest"
    if [ -s "$logs/failed" ]; then
        fuzz_failed=1
        while read -r name; do
            exe=$(awk -v n="$name" '$1 == n { print $2 }' "$manifest")
            echo
            echo "== fuzz target $name failed; the end of its log:"
            tail -n 40 "$logs/$name.log"
            for input in "$crashes/$name"-*; do
                [ -f "$input" ] || continue
                echo "reproduce with: $exe $input"
            done
        done < "$logs/failed"
    fi
    end fuzz
fi

begin unit-tests
ctest --preset test -j "$jobs" ${TEST_TIMEOUT:+--timeout "$TEST_TIMEOUT"}
tests_status=$?
end unit-tests

warnings_failed=0
finish_warnings || warnings_failed=1
report
((fuzz_failed)) && { echo "test.sh: a fuzz target failed (see above)"; exit 1; }
((warnings_failed)) && { echo "test.sh: the g++ build has warnings or errors (see above)"; exit 1; }
exit $tests_status
