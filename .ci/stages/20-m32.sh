# The library and the tests built for 32-bit x86 (-m32), where the host
# records have their exact 32-bit layout. Debian's multilib compiler and the
# i386 libraries come through multiarch.
m32_packages=(g++-multilib libjpeg62-turbo-dev:i386 zlib1g-dev:i386 libgtest-dev:i386
              libgmock-dev:i386 libpng-dev:i386)
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
install_packages "${m32_packages[@]}"

# A kernel without 32-bit support runs i386 programs through qemu's user-mode
# emulator, registered with binfmt_misc so that programs the tests start run
# too. Where that cannot be registered, ctest starts the test programs under
# the emulator and the tests that start other programs are left out.
# QVZEP_CI_EMULATE_M32=1 takes the emulated path on any machine.
m32_probe_dir=$(mktemp -d)
printf 'int main(void){return 0;}\n' > "$m32_probe_dir/probe.c"
gcc -m32 "$m32_probe_dir/probe.c" -o "$m32_probe_dir/probe"
m32_runs() { "$m32_probe_dir/probe" 2>/dev/null; }
# An enabled binfmt_misc entry for qemu-i386 comes before the kernel's own
# loader: where one is registered, every i386 program is emulated.
m32_through_binfmt() {
  local entry
  for entry in /proc/sys/fs/binfmt_misc/*; do
    [ -f "$entry" ] && grep -qx enabled "$entry" 2>/dev/null &&
      grep -q '^interpreter .*qemu-i386' "$entry" 2>/dev/null && return 0
  done
  return 1
}
m32_cmake_args=()
m32_emulated=0
m32_cannot_start=""   # tests left out because they start 32-bit programs
if m32_runs && m32_through_binfmt; then
  m32_emulated=1
  echo "32-bit programs run through binfmt_misc and an emulator"
elif [ "${QVZEP_CI_EMULATE_M32:-0}" = 1 ] || ! m32_runs; then
  m32_emulated=1
  command -v qemu-i386 >/dev/null || install_packages qemu-user
  if m32_runs; then
    # The kernel runs them; the emulator is asked for explicitly.
    echo "32-bit programs run under $(command -v qemu-i386) (QVZEP_CI_EMULATE_M32=1)"
    m32_cmake_args=(-DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v qemu-i386)")
  else
    binfmt=/proc/sys/fs/binfmt_misc
    [ -e "$binfmt/register" ] || $SUDO mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || true
    if [ -w "$binfmt/register" ] && [ ! -e "$binfmt/qemu-i386" ]; then
      printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$(command -v qemu-i386)"':' \
        > "$binfmt/register" 2>/dev/null || true
    fi
    if m32_runs; then
      echo "32-bit programs run through binfmt_misc and $(command -v qemu-i386)"
    else
      echo "32-bit programs run under $(command -v qemu-i386); tests that start programs are left out"
      m32_cmake_args=(-DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v qemu-i386)")
      # Those are single cases: here each case keeps its own ctest test.
      m32_cmake_args+=(-DQVZEP_TEST_PER_SUITE=OFF)
      m32_cannot_start='^(QvscrambleTool\.|QvhDumpTest\.|SampleDataTest\.(TwoRunsWriteTheSameBytes|QvhDumpPrintsEveryTemplate)$|eval\.qvzep_eval_persons$|pipeline\.heads_match_64bit_build$)'
    fi
  fi
fi
rm -rf "$m32_probe_dir"
# A whole job takes about 30 times longer under the emulator (half a minute
# and more): the qvzep-run allocation test fails one of the sample job's
# allocation points for every two processors there (one at least; each try
# runs up to its failed allocation and the next stage boundary, one
# processor's time), 12 per processor on a machine that runs 32-bit code.
# What is 32-bit about a failed allocation, the host's hooks and records,
# the AllocationFailures shards try at hundreds of points of the same job.
if [ "$m32_emulated" = 1 ]; then
  m32_cmake_args+=(-DQVZEP_RUN_ALLOCATION_SAMPLE=$(((JOBS + 1) / 2)))
else
  m32_cmake_args+=(-DQVZEP_RUN_ALLOCATION_SAMPLE=$((12 * JOBS)))
fi

cmake -S . -B build-ci-m32 "${CI_CMAKE_ARGS[@]}" "${CI_NO_DEBUG_INFO[@]}" -DQVZEP_M32=ON \
      -DQVZEP_BENCH=OFF -DQVZEP_FUZZ=OFF "$CI_DATA_FROM" "$CI_TEST_OPTIONS" "${m32_cmake_args[@]}"
cmake --build build-ci-m32 -j "$JOBS" --target qvzep_test_programs

# The allocation-failure test fails a fixed sample of the sample job's
# allocations here, smaller than the plain stage's, and smaller still under
# the emulator.
if [ "$m32_emulated" = 0 ]; then
  QVZEP_ALLOCATION_BUDGET=$((500 * JOBS)) ctest --test-dir build-ci-m32 --output-on-failure -j "$JOBS"
else
  # Emulated: every test of the subjects in .ci/m32-subjects, and of the
  # others (but the evaluations and the suites of .ci/m32-native-only,
  # below) a fixed sample, chosen by a hash of
  # the test's name so that a test's place in or out of it does not change
  # as tests are added. A test here is a ctest test: a whole suite (or one
  # shard of a long test) where the tests are registered per suite, as CI
  # does, else a case. The sample is one test in QVZEP_CI_M32_SAMPLE
  # (default 16 / processors, between 4 and 8: a quarter with 4 or more, an
  # eighth with 2). What is 32-bit about the other tests, the records' layout
  # and the pointer size, the subjects cover; the sample keeps an eye on the
  # rest of each program, and every test program with a test that may be
  # sampled keeps one (the one of least hash below) where the hash chose none.
  m32_sample=${QVZEP_CI_M32_SAMPLE:-$(((16 + JOBS - 1) / JOBS))}
  [ -n "${QVZEP_CI_M32_SAMPLE:-}" ] || [ "$m32_sample" -ge 4 ] || m32_sample=4
  [ "$m32_sample" -ge 1 ] || m32_sample=1
  [ "$m32_sample" -le 8 ] || m32_sample=8
  m32_lists=$(mktemp -d)
  ctest --test-dir build-ci-m32 -N | sed -n 's/^ *Test *#\([0-9]*\): \(.*\)$/\1 \2/p' \
    > "$m32_lists/all"
  : > "$m32_lists/labelled"
  grep -v '^#' .ci/m32-subjects | sed -n 's/^label://p' | while read -r label; do
    ctest --test-dir build-ci-m32 -N -L "^${label}\$" |
      sed -n 's/^ *Test *#\([0-9]*\): .*$/\1/p' >> "$m32_lists/labelled"
  done
  grep -v '^#' .ci/m32-subjects | grep -v '^label:' | sed '/^$/d' > "$m32_lists/suites"
  # The evaluations (label eval: whole jobs on synthetic persons, measured
  # against their truth) are no sample of the rest: one of them costs as
  # much under the emulator as a hundred unit tests, and what they measure
  # is measured natively by the plain and sanitizer stages. They are left
  # out here, and listed with the rest.
  ctest --test-dir build-ci-m32 -N -L '^eval$' |
    sed -n 's/^ *Test *#\([0-9]*\): .*$/\1/p' > "$m32_lists/evaluations"
  # So are the suites of .ci/m32-native-only, for the same reasons: long
  # computations on renders (accuracy of the location on held-out renders,
  # training of models on renders), minutes each under the emulator, whose
  # subject is no record's layout.
  grep -v '^#' .ci/m32-native-only | sed '/^$/d' > "$m32_lists/native"
  # The test program of each test (its label: the folder under tests/).
  : > "$m32_lists/programs"
  ctest --test-dir build-ci-m32 --print-labels | sed -n 's/^  *//p' | while read -r label; do
    ctest --test-dir build-ci-m32 -N -L "^${label}\$" |
      sed -n "s/^ *Test *#\([0-9]*\): .*\$/\1 $label/p" >> "$m32_lists/programs"
  done
  # Each line of "all" gets "run", "sample" or "cover", or "out" and why.
  awk -v k="$m32_sample" -v cannot="$m32_cannot_start" \
      -v labelled="$m32_lists/labelled" -v suites="$m32_lists/suites" \
      -v evaluations="$m32_lists/evaluations" -v native="$m32_lists/native" \
      -v programs="$m32_lists/programs" '
    BEGIN {
      for (i = 32; i < 127; i++) ord[sprintf("%c", i)] = i
      while ((getline n < labelled) > 0) subject[n] = 1
      while ((getline r < suites) > 0) patterns[++npatterns] = r
      while ((getline e < evaluations) > 0) evaluation[e] = 1
      while ((getline r < native) > 0) natives[++nnatives] = r
      while ((getline line < programs) > 0) { split(line, f, " "); program[f[1]] = f[2] }
    }
    {
      number = $1; name = $2
      order[++count] = number; names[number] = name; p = program[number]
      suite = name; sub(/\..*/, "", suite); sub(/^.*\//, "", suite)
      chosen = (number in subject)
      for (i = 1; !chosen && i <= npatterns; i++) if (suite ~ patterns[i]) chosen = 1
      why = "not in the sample"
      if (!chosen && number in evaluation) why = "an evaluation"
      for (i = 1; !chosen && i <= nnatives; i++) if (suite ~ natives[i]) why = "runs natively only"
      if (cannot != "" && name ~ cannot) { chosen = 0; why = "starts 32-bit programs" }
      if (!chosen && why == "not in the sample") {
        h = 0
        for (i = 1; i <= length(name); i++) h = (h * 31 + ord[substr(name, i, 1)]) % 1000003
        if (h % k == 0) chosen = 2
        else if (!(p in spare) || h < spare_hash[p]) { spare[p] = number; spare_hash[p] = h }
      }
      if (chosen) covered[p] = 1
      state[number] = chosen == 1 ? "run" : chosen == 2 ? "sample" : "out " why
    }
    END {
      for (p in spare) if (!(p in covered)) state[spare[p]] = "cover"
      for (i = 1; i <= count; i++) print order[i], names[order[i]], state[order[i]]
    }' "$m32_lists/all" > "$m32_lists/plan"
  m32_total=$(wc -l < "$m32_lists/plan")
  m32_subjects=$(awk '$3 == "run"' "$m32_lists/plan" | wc -l)
  m32_sampled=$(awk '$3 == "sample"' "$m32_lists/plan" | wc -l)
  m32_covering=$(awk '$3 == "cover"' "$m32_lists/plan" | wc -l)
  m32_out=$(awk '$3 == "out"' "$m32_lists/plan" | wc -l)
  echo "Emulated 32-bit tests: $m32_subjects of the subjects in .ci/m32-subjects," \
       "$m32_sampled sampled (one in $m32_sample) of the others but the evaluations" \
       "and .ci/m32-native-only, $m32_covering more for the test programs the sample" \
       "missed; $m32_out of $m32_total left out:"
  awk '$3 == "out" { why = $0; sub(/^[^ ]* [^ ]* out /, "", why)
                     print "  left out (" why "): " $2 }' "$m32_lists/plan"
  # Tests that do less under the emulator. Every run of a 32-bit program gets
  # the same addresses there (QVZEP_EMULATED=1 tells the tests), so a second
  # run of a program would repeat the first.
  echo "Emulated 32-bit tests that do less than natively:"
  echo "  SampleDataTest.TwoRunsWriteTheSameBytes: one run of make-sample-data, not two," \
       "with the model files of the set built natively instead of its own training" \
       "(the whole set and its package must then be the same bytes)"
  echo "  SharedLibraryLateValues.ASerializedJobRunsLikeTheHostsJob: each data location once"
  echo "  Shards/InterruptCheckpoints.*: two checkpoints, in shard 0"
  echo "  pipeline.heads_match_64bit_build: one job (automatic front + side: every stage" \
       "of a job), not two (and the guided front + side)"
  m32_numbers=$(awk '$3 == "run" || $3 == "sample" || $3 == "cover" { printf ",%s", $1 }' "$m32_lists/plan")
  echo "0,0,0$m32_numbers" > "$m32_lists/selection"
  QVZEP_EMULATED=1 QVZEP_ALLOCATION_BUDGET=$((60 * JOBS)) \
    ctest --test-dir build-ci-m32 --output-on-failure -j "$JOBS" -I "$m32_lists/selection"
  rm -rf "$m32_lists"
fi
