# The renderer's benchmark links the synthetic-head library.
include(${PROJECT_SOURCE_DIR}/tools/synthhead/library.cmake)
target_link_libraries(bench_synth PRIVATE synthhead)
