# Every benchmark program, built in the plain configuration of the tests
# (build-ci: optimised, and nothing else builds them; the tests stage builds
# them already, beside everything else), and every benchmark run once with a
# tiny minimum time so that none rots. The programs run side by side, one
# per processor: nothing here is measured. Each program's JSON report must
# hold a run of every benchmark it lists.
# The configuration is the tests stage's own, arguments and all: with any
# other flags (the debug information level, say) the library, the tools'
# libraries and the programs would all be compiled a second time here.
cmake -S . -B build-ci "${CI_CMAKE_ARGS[@]}" "${CI_PLAIN_ARGS[@]}"
mapfile -t bench_programs < <(find bench -mindepth 2 -name '*.cpp' | cut -d/ -f2 | sort -u | sed 's/^/bench_/')
cmake --build build-ci -j "$JOBS" --target "${bench_programs[@]}"
bench_out=$(mktemp -d)
bench_one() {
  local program=$1 listed runs
  listed=$("build-ci/bench/$program" --benchmark_list_tests | wc -l)
  if ! "build-ci/bench/$program" --benchmark_min_time=0.000001 --benchmark_repetitions=1 \
         --benchmark_format=json > "$bench_out/$program.json" 2> "$bench_out/$program.log"; then
    echo "--- $program FAILED"
    cat "$bench_out/$program.log"
    return 1
  fi
  runs=$(grep -c '"run_type": "iteration"' "$bench_out/$program.json" || true)
  echo "--- $program: $runs of $listed benchmarks run"
  if [ "$runs" -ne "$listed" ]; then
    echo "$program: not every benchmark reported a run" >&2
    return 1
  fi
}
export -f bench_one
export bench_out
printf '%s\n' "${bench_programs[@]}" | xargs -P "$JOBS" -I{} bash -c 'bench_one {}'
rm -rf "$bench_out"
