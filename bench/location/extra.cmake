# The locator's benchmarks run on synthetic renders with face data trained
# on them; the front and side analysis benchmarks read the sample data
# set's guided models (they report an error without the set).
include(${PROJECT_SOURCE_DIR}/tools/synthhead/library.cmake)
target_link_libraries(bench_location PRIVATE synthhead)
get_property(QVZEP_BENCH_SAMPLE_DATA_DIR GLOBAL PROPERTY QVZEP_SAMPLE_DATA_DIR)
if(QVZEP_BENCH_SAMPLE_DATA_DIR AND TARGET sample-data)
  add_dependencies(bench_location sample-data)
  target_compile_definitions(bench_location PRIVATE
    "QVZEP_BENCH_SAMPLE_DATA=\"${QVZEP_BENCH_SAMPLE_DATA_DIR}/\"")
endif()
