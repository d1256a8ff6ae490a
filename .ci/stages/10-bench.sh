# Every benchmark program, built in the plain configuration of the tests
# (build-ci: optimised, and nothing else builds them), and every benchmark
# run once with a tiny minimum time so that none rots. Each program reports
# once in JSON on the console and once in CSV to a file: both reporters must
# take every benchmark.
cmake -S . -B build-ci "${CI_CMAKE_ARGS[@]}" -DQVZEP_BENCH=ON
mapfile -t bench_programs < <(find bench -mindepth 2 -name '*.cpp' | cut -d/ -f2 | sort -u | sed 's/^/bench_/')
cmake --build build-ci -j "$JOBS" --target "${bench_programs[@]}"
bench_out=$(mktemp -d)
for program in "${bench_programs[@]}"; do
  echo "--- $program"
  "build-ci/bench/$program" --benchmark_min_time=0.000001 --benchmark_repetitions=1 \
    --benchmark_format=json --benchmark_out="$bench_out/$program.csv" \
    --benchmark_out_format=csv > "$bench_out/$program.json"
  runs=$(grep -c '"run_type": "iteration"' "$bench_out/$program.json" || true)
  rows=$(($(grep -c '^"' "$bench_out/$program.csv" || true)))
  echo "$runs benchmarks run, $rows CSV rows"
  if [ "$runs" -eq 0 ] || [ "$runs" -ne "$rows" ]; then
    echo "$program: the JSON and CSV reports do not list the same benchmarks" >&2
    exit 1
  fi
done
rm -rf "$bench_out"
