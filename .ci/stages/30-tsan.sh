# The host API tests under ThreadSanitizer: the interrupt and the live
# updates come from another thread while a job runs; with them the progress
# checkpoint's own thread tests, and whole jobs on the sample data set with a
# second host thread that watches their progress, hands over live values and
# stops them. Only the test programs are built: the tools are not, and the
# sample data set is the one the tests stage made (build-ci, through
# QVZEP_DATA_FROM), which the configuration insists on.
# The whole jobs with a host thread, each a ctest test of its own here (a job
# takes several seconds under ThreadSanitizer: they run side by side, and
# their suites' other cases, jobs without a second thread, are left to the
# other stages).
tsan_whole_jobs='^(HostThreadJobs\.|SharedLibraryLateValues\.AJobWaitsForValuesAndContinuesOrStops$)'
cmake -S . -B build-ci-tsan "${CI_CMAKE_ARGS[@]}" -DQVZEP_TSAN=ON -DQVZEP_BENCH=OFF \
      -DQVZEP_FUZZ=OFF -DQVZEP_TOOLS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "$CI_TEST_OPTIONS" \
      "$CI_DATA_FROM" "-DQVZEP_TEST_SEPARATE=$tsan_whole_jobs"
cmake --build build-ci-tsan -j "$JOBS" --target test_api test_foundation test_pipeline
tsan_options=halt_on_error=1:second_deadlock_stack=1
TSAN_OPTIONS=$tsan_options \
  ctest --test-dir build-ci-tsan --output-on-failure -j "$JOBS" -L api -E '^api\.'
TSAN_OPTIONS=$tsan_options \
  ctest --test-dir build-ci-tsan --output-on-failure -j "$JOBS" -L foundation -R '^TickProgress'
# The whole jobs. A case that skips (no sample data set, say) fails the
# stage: these are what it is for.
TSAN_OPTIONS=$tsan_options \
  ctest --test-dir build-ci-tsan --output-on-failure -j "$JOBS" --no-tests=error \
        -L pipeline -R "$tsan_whole_jobs"
if grep -F '[  SKIPPED ]' build-ci-tsan/Testing/Temporary/LastTest.log; then
  echo "whole jobs under ThreadSanitizer were skipped"
  false
fi
