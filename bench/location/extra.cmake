# The locator's benchmarks run on synthetic renders with face data trained
# on them.
include(${PROJECT_SOURCE_DIR}/tools/synthhead/library.cmake)
target_link_libraries(bench_location PRIVATE synthhead)
