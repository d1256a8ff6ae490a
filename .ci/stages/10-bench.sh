# Every benchmark program, built in the plain configuration of the tests
# (build-ci: optimised, and nothing else builds them), and every benchmark
# run once with a tiny minimum time so that none rots. Each program's JSON
# report must hold a run of every benchmark it lists.
cmake -S . -B build-ci "${CI_CMAKE_ARGS[@]}" -DQVZEP_BENCH=ON
mapfile -t bench_programs < <(find bench -mindepth 2 -name '*.cpp' | cut -d/ -f2 | sort -u | sed 's/^/bench_/')
cmake --build build-ci -j "$JOBS" --target "${bench_programs[@]}"
bench_out=$(mktemp -d)
for program in "${bench_programs[@]}"; do
  listed=$("build-ci/bench/$program" --benchmark_list_tests | wc -l)
  "build-ci/bench/$program" --benchmark_min_time=0.000001 --benchmark_repetitions=1 \
    --benchmark_format=json > "$bench_out/$program.json"
  runs=$(grep -c '"run_type": "iteration"' "$bench_out/$program.json" || true)
  echo "--- $program: $runs of $listed benchmarks run"
  if [ "$runs" -ne "$listed" ]; then
    echo "$program: not every benchmark reported a run" >&2
    exit 1
  fi
done
rm -rf "$bench_out"
