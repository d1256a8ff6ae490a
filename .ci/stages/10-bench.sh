# Every benchmark program, built in the plain configuration of the tests
# (build-ci: optimised, and nothing else builds them; the tests stage builds
# them already, beside everything else), and every benchmark run once with a
# tiny minimum time so that none rots. Each benchmark runs as a process of
# its own, one per processor: a program's benchmarks would otherwise run one
# after the other, and the progressive-mesh ones alone take most of a
# minute. Nothing here is measured. Each run's JSON report must hold the
# one run of its benchmark.
# The configuration is the tests stage's own, arguments and all: with any
# other flags (the debug information level, say) the library, the tools'
# libraries and the programs would all be compiled a second time here.
cmake -S . -B build-ci "${CI_CMAKE_ARGS[@]}" "${CI_PLAIN_ARGS[@]}"
mapfile -t bench_programs < <(find bench -mindepth 2 -name '*.cpp' | cut -d/ -f2 | sort -u | sed 's/^/bench_/')
cmake --build build-ci -j "$JOBS" --target "${bench_programs[@]}"
bench_out=$(mktemp -d)
# "PROGRAM NAME" per line, every benchmark of every program.
for program in "${bench_programs[@]}"; do
  "build-ci/bench/$program" --benchmark_list_tests | sed "s|^|$program |"
done > "$bench_out/list"
bench_one() {
  local program=$1 name=$2 report runs
  report=$bench_out/$program.$(printf '%s' "$name" | md5sum | cut -c1-12)
  if ! "build-ci/bench/$program" --benchmark_filter="^$(printf '%s' "$name" | sed 's/[.]/\\./g')\$" \
         --benchmark_min_time=0.000001 --benchmark_repetitions=1 \
         --benchmark_format=json > "$report.json" 2> "$report.log"; then
    echo "--- $program $name FAILED"
    cat "$report.log"
    return 1
  fi
  runs=$(grep -c '"run_type": "iteration"' "$report.json" || true)
  if [ "$runs" -ne 1 ]; then
    echo "--- $program $name: $runs runs reported, not 1" >&2
    return 1
  fi
}
export -f bench_one
export bench_out
# Last listed first: the programs list their largest cases last, and the
# longest runs should not be the ones left running alone at the end.
tac "$bench_out/list" | xargs -P "$JOBS" -L 1 bash -c 'bench_one "$0" "$1"'
for program in "${bench_programs[@]}"; do
  echo "--- $program: $(grep -c "^$program " "$bench_out/list") benchmarks run"
done
rm -rf "$bench_out"
