# Extras of the pipeline tests, included from tests/CMakeLists.txt with `dir`
# set to this directory.
#
# The end-to-end tests load the shared library the way a host does and run
# jobs on the sample data set; the controller tests run the static library
# with recording stages and read the written head back with qvh-dump's
# report. Both need the sample data set; without it the tests skip (a build
# without the tools has it when QVZEP_DATA_FROM names a build that made it).

# The parsers of qvzep-run are tested here too, and the written heads are
# read back with qvh-dump's report.
target_sources(test_pipeline PRIVATE
  ${PROJECT_SOURCE_DIR}/tools/qvzep-run/options.cpp
  ${PROJECT_SOURCE_DIR}/tools/qvzep-run/photo_file.cpp
  ${PROJECT_SOURCE_DIR}/tools/qvzep-run/points_file.cpp
  ${PROJECT_SOURCE_DIR}/tools/qvzep-run/allocation_failures.cpp
  ${PROJECT_SOURCE_DIR}/tools/qvh-dump/head_file_report.cpp)
target_include_directories(test_pipeline PRIVATE ${PROJECT_SOURCE_DIR}/tools/qvzep-run
                           ${PROJECT_SOURCE_DIR}/tools/qvh-dump)
target_link_libraries(test_pipeline PRIVATE ${CMAKE_DL_LIBS})
# The heads of the sample jobs are read back through the synthetic-head
# library's scene (their named points).
include(${PROJECT_SOURCE_DIR}/tools/synthhead/library.cmake)
target_link_libraries(test_pipeline PRIVATE synthhead)
add_dependencies(test_pipeline qvzep)
# The macros name the functions of support/build_paths.h that hold the paths.
target_compile_definitions(test_pipeline PRIVATE
  "QVZEP_SOURCE_DIR=qvzep_test::SourceDirPath()"
  "QVZEP_SHARED_LIBRARY=qvzep_test::SharedLibraryPath()")

if(TARGET sample-data)
  add_dependencies(test_pipeline sample-data)
  target_compile_definitions(test_pipeline PRIVATE
    "QVZEP_SAMPLE_DATA_DIR=qvzep_test::SampleDataDirPath()"
    "QVZEP_SAMPLE_DATA_PACKAGE=qvzep_test::SampleDataPackagePath()")
endif()

if(TARGET sample-data AND TARGET qvzep-run)
  get_property(sample_data GLOBAL PROPERTY QVZEP_SAMPLE_DATA_DIR)
  # qvzep-run on a terminal: its progress bar and Ctrl-C.
  target_compile_definitions(test_pipeline PRIVATE "QVZEP_RUN_PATH=qvzep_test::QvzepRunPath()")
  add_dependencies(test_pipeline qvzep-run)

  # qvzep-run as a new user meets it: its help, and the README's sample run
  # (a front photo alone), which writes its head file.
  add_test(NAME pipeline.qvzep_run_help COMMAND qvzep-run --help)
  set_tests_properties(pipeline.qvzep_run_help PROPERTIES LABELS pipeline
    PASS_REGULAR_EXPRESSION
      "Usage: qvzep-run --front PHOTO --front-points FILE.*--side PHOTO --side-points FILE.*--data PATH --out FILE.*progress bar.*Ctrl-C.*result 19.*Exit status")
  add_test(NAME pipeline.qvzep_run_sample
    COMMAND qvzep-run --front ${PROJECT_SOURCE_DIR}/samples/grace_hopper.jpg
            --front-points ${PROJECT_SOURCE_DIR}/samples/grace_hopper.front-points
            --data ${sample_data} --out ${CMAKE_BINARY_DIR}/grace_hopper.qvh)
  set_tests_properties(pipeline.qvzep_run_sample PROPERTIES LABELS pipeline
    PASS_REGULAR_EXPRESSION "^wrote .*result 0 ZEP_RESULT_OK")

  # The same job with the real stages once per allocation point, for a
  # fixed sample of the points (qvzep-run --fail-allocations all runs
  # every one of them). Each try runs a whole job: an emulated build takes
  # a smaller sample.
  set(QVZEP_RUN_ALLOCATION_SAMPLE 100 CACHE STRING
      "Allocation points of the sample job that the qvzep-run allocation test fails")
  add_test(NAME pipeline.qvzep_run_fail_allocations
    COMMAND qvzep-run --front ${PROJECT_SOURCE_DIR}/samples/grace_hopper.jpg
            --front-points ${PROJECT_SOURCE_DIR}/samples/grace_hopper.front-points
            --data ${sample_data}/ --fail-allocations ${QVZEP_RUN_ALLOCATION_SAMPLE}:2026)
  # Its cost makes ctest start it first: it is the longest test of the suite.
  set_tests_properties(pipeline.qvzep_run_fail_allocations PROPERTIES LABELS pipeline
    PASS_REGULAR_EXPRESSION "allocation points tried, 0 not ended cleanly" COST 10000)

  add_test(NAME pipeline.qvzep_run_compressed_package
    COMMAND ${CMAKE_COMMAND} -DQVZEP_RUN=$<TARGET_FILE:qvzep-run>
            -DDATA_DIR=${sample_data}
            -DWORK_DIR=${CMAKE_BINARY_DIR}/compressed-package
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/compressed_package.cmake)
  set_tests_properties(pipeline.qvzep_run_compressed_package PROPERTIES LABELS pipeline)
endif()

# Whole jobs on synthetic persons, measured against their truth by
# qvzep-eval (tests/pipeline/qvzep_eval_check.cmake lists what is checked).
# Ten persons run about half a minute, so the test has its own label; the
# sanitizer and 32-bit builds, where a job takes several times as long,
# evaluate one person.
if(TARGET qvzep-eval AND TARGET sample-data)
  get_property(sample_data GLOBAL PROPERTY QVZEP_SAMPLE_DATA_DIR)
  if(QVZEP_SANITIZE OR QVZEP_M32)
    set(QVZEP_EVAL_TEST_PERSONS 1)
  else()
    set(QVZEP_EVAL_TEST_PERSONS 10)
  endif()
  # The persons run in up to four worker processes (qvzep-eval --workers),
  # which the test holds as its processors.
  cmake_host_system_information(RESULT eval_workers QUERY NUMBER_OF_LOGICAL_CORES)
  foreach(most 4 ${QVZEP_EVAL_TEST_PERSONS})
    if(eval_workers GREATER most)
      set(eval_workers ${most})
    endif()
  endforeach()
  add_test(NAME eval.qvzep_eval_persons
    COMMAND ${CMAKE_COMMAND} -DQVZEP_EVAL=$<TARGET_FILE:qvzep-eval>
            -DDATA_DIR=${sample_data}/ -DWORK_DIR=${CMAKE_BINARY_DIR}/qvzep-eval-test
            -DPERSONS=${QVZEP_EVAL_TEST_PERSONS} -DWORKERS=${eval_workers}
            -P ${CMAKE_CURRENT_LIST_DIR}/qvzep_eval_check.cmake)
  # One of the longest tests (whole automatic jobs among its own): it starts
  # among the first, so that it does not run alone at the end of the suite.
  set_tests_properties(eval.qvzep_eval_persons PROPERTIES LABELS eval COST 5000
    PROCESSORS ${eval_workers})

  # Persons run in worker processes give the files that persons run in the
  # one process give, and report in the same order (two persons, guided
  # front jobs, the first one's twice).
  add_test(NAME eval.qvzep_eval_workers
    COMMAND ${CMAKE_COMMAND} -DQVZEP_EVAL=$<TARGET_FILE:qvzep-eval>
            -DDATA_DIR=${sample_data}/ -DWORK_DIR=${CMAKE_BINARY_DIR}/qvzep-eval-workers
            -P ${CMAKE_CURRENT_LIST_DIR}/qvzep_eval_workers.cmake)
  set_tests_properties(eval.qvzep_eval_workers PROPERTIES LABELS eval PROCESSORS 2)
endif()

# A 32-bit build that takes its sample data set from a 64-bit build
# (QVZEP_DATA_FROM, as CI's 32-bit stage does) writes the same head files as
# that build: one person's guided and automatic front + side jobs in both,
# compared byte for byte (the creation time is fixed by qvzep-eval). This
# holds because the library computes its elementary functions itself (the
# C libraries of the two targets round cos, exp, pow and the like
# differently). Labelled with the pipeline tests, which the emulated 32-bit
# stage always runs.
if(QVZEP_M32 AND QVZEP_DATA_FROM AND TARGET qvzep-eval AND TARGET sample-data)
  get_property(sample_data GLOBAL PROPERTY QVZEP_SAMPLE_DATA_DIR)
  add_test(NAME pipeline.heads_match_64bit_build
    COMMAND ${CMAKE_COMMAND} -DEVAL_HERE=$<TARGET_FILE:qvzep-eval>
            -DEVAL_OTHER=${QVZEP_DATA_FROM}/tools/qvzep-eval
            -DDATA_DIR=${sample_data}/ -DWORK_DIR=${CMAKE_BINARY_DIR}/heads-match-test
            -P ${CMAKE_CURRENT_LIST_DIR}/heads_match_check.cmake)
  set_tests_properties(pipeline.heads_match_64bit_build PROPERTIES LABELS pipeline COST 1000)
endif()

# 32-bit builds run under an emulator in CI, where a whole job takes half a
# minute: the interrupt test samples two checkpoints there.
if(QVZEP_M32)
  target_compile_definitions(test_pipeline PRIVATE QVZEP_EMULATED_JOBS)
endif()
# Under the sanitizers a job takes several times as long: the interrupt test
# samples half as many checkpoints.
if(QVZEP_SANITIZE OR QVZEP_TSAN)
  target_compile_definitions(test_pipeline PRIVATE QVZEP_SANITIZED_JOBS)
endif()
