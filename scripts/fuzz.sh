#!/usr/bin/env bash
# Builds the fuzz preset and runs the libFuzzer harnesses: every one, or those
# named, each for a time (--seconds, default a 3 s smoke) or a number of
# executions (--runs). Seeds are the shipped files (assets/, tests/data/) and
# the small hand-made ones in fuzz/corpus/; what the fuzzer adds goes to
# build/fuzz/corpus/, findings to build/fuzz/findings/, logs to
# build/fuzz/logs/. Exits 1 when any harness found something.
#
# A harness with a case listed in tests/data/fuzz-regressions/open.txt (a
# fault found before, whose reader is still to be mended) goes on past its
# findings (libFuzzer's fork mode, one worker), which are counted and kept
# but do not fail the run. --keep-going runs every harness so; the findings
# of the others still fail it.
#
#   scripts/fuzz.sh                                  smoke of every harness
#   scripts/fuzz.sh --runs 10000000 --jobs 6         long run, six at a time
#   scripts/fuzz.sh --runs 10000000 --seconds 3600   ten million executions or an hour, each
#   scripts/fuzz.sh --seconds 60 rich_text session   two harnesses, a minute each
#   scripts/fuzz.sh --no-build --list                the harness names
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

usage() {
    sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'
    echo "options: --seconds N, --runs N, --jobs N (harnesses at once, default 1), --timeout S (per input, default 10),"
    echo "         --keep-going, --no-build, --list, -- ARGS (passed to every harness)"
}

seconds=""
runs=""
jobs=1
timeout=10
build=1
list=0
keep_going=0
names=()
extra=()
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --timeout) timeout=$2; shift 2 ;;
        --no-build) build=0; shift ;;
        --keep-going) keep_going=1; shift ;;
        --list) list=1; shift ;;
        -h|--help) usage; exit 0 ;;
        --) shift; extra=("$@"); break ;;
        -*) echo "fuzz.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
        *) names+=("$1"); shift ;;
    esac
done
# Both given: whichever comes first ends a harness's run.
[ -n "$seconds$runs" ] || seconds=3
for n in ${seconds:+"$seconds"} "$jobs" "$timeout" ${runs:+"$runs"}; do
    [[ "$n" =~ ^[0-9]+$ ]] && [ "$n" -gt 0 ] || { echo "fuzz.sh: '$n' is not a positive whole number" >&2; exit 2; }
done

# Seeds per harness: folders (read recursively) and single files.
declare -A seed_dirs=(
    [scene_parse]="assets/scenes tests/data/scenes"
    [scene_build]="assets/scenes tests/data/scenes"
    [template_parse]="assets/templates"
    [template_build]="assets/templates"
    [input_script]="tests/data/framework tests/data/shell"
    [session]="assets/sessions"
    [device_profile]="assets/profiles"
    [material]="assets/materials tests/data/render/materials"
    [shader]="assets/shaders tests/data/render/shaders"
    [animator]="assets/animators"
    [texture]="assets/textures tests/data/render/textures"
    [sprite]="assets/sprites tests/data/render/sprites"
)
declare -A seed_files=(
    [app_settings]="assets/settings/app.json"
    [channel_settings]="assets/settings/channels.json"
    [legal_links]="assets/settings/legal-links.json"
    [build_list]="assets/build.json"
)
all=$(sed -n '/set(KORVAMO_FUZZ_HARNESSES/,/)/p' fuzz/CMakeLists.txt | sed 's/set(KORVAMO_FUZZ_HARNESSES//; s/)//' | tr -s ' \n' ' ')
if [ "$list" = 1 ]; then
    echo $all | tr ' ' '\n'
    exit 0
fi
[ ${#names[@]} -gt 0 ] || read -r -a names <<<"$all"
for n in "${names[@]}"; do
    [[ " $all " == *" $n "* ]] || { echo "fuzz.sh: no harness '$n' (see --list)" >&2; exit 2; }
done

if [ "$build" = 1 ]; then
    ./scripts/install-deps.sh
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-$(nproc)}"
fi

out="$root/build/fuzz"
mkdir -p "$out/logs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Harnesses with open cases: "HARNESS/FILE" lines.
open_list="tests/data/fuzz-regressions/open.txt"
has_open() { [ -f "$open_list" ] && sed 's/#.*//' "$open_list" | grep -q "^ *$1/"; }

run_one() {
    local name=$1
    local bin="$out/fuzz/fuzz_$name" log="$out/logs/$name.log"
    local corpus="$out/corpus/$name" findings="$out/findings/$name/"
    mkdir -p "$corpus" "$findings"
    local args=("$corpus")
    [ -d "fuzz/corpus/$name" ] && args+=("fuzz/corpus/$name")
    for d in ${seed_dirs[$name]:-}; do args+=("$d"); done
    local files=""
    for f in ${seed_files[$name]:-}; do files+="${files:+,}$f"; done
    [ -n "$files" ] && args+=("-seed_inputs=$files")
    [ -n "$runs" ] && args+=("-runs=$runs")
    [ -n "$seconds" ] && args+=("-max_total_time=$seconds")
    args+=("-timeout=$timeout" "-rss_limit_mb=2048" "-malloc_limit_mb=1024" "-print_final_stats=1"
           "-artifact_prefix=$findings")
    local going=$keep_going open=0
    if has_open "$name"; then going=1; open=1; fi
    [ "$going" = 1 ] && args+=("-fork=1" "-ignore_crashes=1" "-ignore_ooms=1" "-ignore_timeouts=1")
    args+=(${extra[@]+"${extra[@]}"})
    local rc=0 start=$SECONDS scratch="$out/scratch/$name"
    mkdir -p "$scratch"
    KORVAMO_FUZZ_SCRATCH="$scratch" "$bin" "${args[@]}" >"$log" 2>&1 || rc=$?
    rm -rf "$scratch"
    local execs speed cov ft found=0
    if [ "$going" = 1 ]; then
        # Fork mode: "#EXECS: cov: C ft: F corp: N exec/s S oom/timeout/crash: A/B/C time: Ts ..."
        local last
        last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)
        execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
        cov=$(grep -oE 'cov: [0-9]+' <<<"$last" | cut -d' ' -f2)
        ft=$(grep -oE 'ft: [0-9]+' <<<"$last" | cut -d' ' -f2)
        local ooms=0 timeouts=0 crashes=0
        IFS=/ read -r ooms timeouts crashes < <(grep -oE 'crash: [0-9]+/[0-9]+/[0-9]+' <<<"$last" | cut -d' ' -f2) || true
        found=$((${ooms:-0} + ${timeouts:-0} + ${crashes:-0}))
        local took=$((SECONDS - start))
        [ -n "$execs" ] && speed=$((execs / (took > 0 ? took : 1)))
        [ "$rc" = 77 ] && rc=0  # fork mode's exit code when it kept going past a finding
    else
        execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
        speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
        cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
        ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
        [ "$rc" = 0 ] || found=1
    fi
    local result="ok" failed=0
    if [ "$rc" != 0 ]; then
        result="FINDING (exit $rc; see $log and $findings)"; failed=1
    elif [ "${found:-0}" != 0 ] && [ "$open" = 1 ]; then
        result="$found findings, the harness has open cases (open.txt); kept in $findings"
    elif [ "${found:-0}" != 0 ]; then
        result="FINDING ($found; see $log and $findings)"; failed=1
    fi
    printf '%-17s execs %-10s exec/s %-7s cov %-6s ft %-7s %s\n' "$name" "${execs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" "$result"
    [ "$failed" = 0 ]
}

failed=0
running=0
status_dir=$(mktemp -d)
trap 'rm -rf "$status_dir"' EXIT
for name in "${names[@]}"; do
    ( run_one "$name" || touch "$status_dir/$name" ) &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait
found=$(ls "$status_dir")
if [ -n "$found" ]; then
    echo "fuzz: findings in: $(echo $found)" >&2
    exit 1
fi
echo "fuzz: ${#names[@]} harnesses, no finding outside the open cases"
