# The host API tests under ThreadSanitizer: the interrupt and the live
# updates come from another thread while a job runs; with them the progress
# checkpoint's own thread tests. Only their programs are built.
cmake -S . -B build-ci-tsan "${CI_CMAKE_ARGS[@]}" -DQVZEP_TSAN=ON -DQVZEP_BENCH=OFF \
      -DQVZEP_FUZZ=OFF -DQVZEP_TOOLS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "$CI_TEST_OPTIONS"
cmake --build build-ci-tsan -j "$JOBS" --target test_api test_foundation
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-ci-tsan --output-on-failure -j "$JOBS" -L api -E '^api\.'
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-ci-tsan --output-on-failure -j "$JOBS" -L foundation -R '^TickProgress'
