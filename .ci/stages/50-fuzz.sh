# Short libFuzzer runs of every harness fuzz/NAME.cpp, on the seeds in
# fuzz/corpus/<NAME without "fuzz_">. The fuzzing time is a budget of
# QVZEP_CI_FUZZ_SECONDS (default 90) seconds on every processor, shared
# equally by the harnesses, never less than 10 processor-seconds each. The
# harnesses all run at once for the same wall time, so that the processors
# share them evenly and none is left idle while the last few run (with 14
# harnesses on 8 processors, one per processor took two rounds).
mapfile -t harnesses < <(ls fuzz/*.cpp 2>/dev/null | xargs -r -n1 basename | sed 's/\.cpp$//')
if [ "${#harnesses[@]}" -gt 0 ]; then
  CC=clang CXX=clang++ cmake -S . -B build-ci-fuzz "${CI_CMAKE_ARGS[@]}" -DQVZEP_FUZZ=ON \
      -DQVZEP_TESTS=OFF -DQVZEP_TOOLS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build-ci-fuzz -j "$JOBS" --target "${harnesses[@]}"
  fuzz_budget=$((${QVZEP_CI_FUZZ_SECONDS:-90} * JOBS))
  fuzz_share=$((fuzz_budget / ${#harnesses[@]}))
  [ "$fuzz_share" -ge 10 ] || fuzz_share=10
  # The wall time in which the harnesses, all at once, get their share
  # (each one at most a whole processor).
  fuzz_seconds=$fuzz_share
  if [ "${#harnesses[@]}" -gt "$JOBS" ]; then
    fuzz_seconds=$(((fuzz_share * ${#harnesses[@]} + JOBS - 1) / JOBS))
  fi
  echo "${#harnesses[@]} harnesses at once for ${fuzz_seconds}s on $JOBS processors" \
       "(${fuzz_share} processor-seconds each)"
  fuzz_work=$(mktemp -d)
  fuzz_one() {
    local name=$1 corpus=fuzz/corpus/${1#fuzz_} dir=$fuzz_work/$1
    mkdir -p "$dir/corpus"
    [ -d "$corpus" ] && cp -r "$corpus"/. "$dir/corpus"/
    if ASAN_OPTIONS=detect_leaks=1 "build-ci-fuzz/fuzz/$name" -max_total_time="$fuzz_seconds" \
         -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" > "$dir/log" 2>&1; then
      echo "--- $name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$') runs"
    else
      echo "--- $name FAILED"
      tail -n 60 "$dir/log"
      return 1
    fi
  }
  export -f fuzz_one
  export fuzz_work fuzz_seconds
  printf '%s\n' "${harnesses[@]}" | xargs -P "${#harnesses[@]}" -I{} bash -c 'fuzz_one {}'
  rm -rf "$fuzz_work"
fi
