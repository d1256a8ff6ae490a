# Short libFuzzer runs. Every harness fuzz/NAME.cpp states its CI run time in a
# line "// ci-seconds: N"; its seeds are fuzz/corpus/<NAME without "fuzz_">.
harnesses=$(ls fuzz/*.cpp 2>/dev/null || true)
if [ -n "$harnesses" ]; then
  CC=clang CXX=clang++ cmake -S . -B build-ci-fuzz -G Ninja -DQVZEP_FUZZ=ON \
      -DQVZEP_TESTS=OFF -DQVZEP_TOOLS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build-ci-fuzz -j "$JOBS"
  for src in $harnesses; do
    name=$(basename "$src" .cpp)
    seconds=$(sed -n 's|^// ci-seconds: *\([0-9]*\).*|\1|p' "$src" | head -1)
    seconds=${seconds:-30}
    corpus=fuzz/corpus/${name#fuzz_}
    work=$(mktemp -d)
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
    echo "--- $name for ${seconds}s"
    ASAN_OPTIONS=detect_leaks=1 \
      "build-ci-fuzz/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$work/" "$work" 2>&1 | tail -n 12
    rm -rf "$work"
  done
fi
