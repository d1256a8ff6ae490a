# The whole-job benchmark runs guided jobs through the public interface on
# qvzep-eval's synthetic persons and the sample data set (it reports an
# error without the set).
include(${PROJECT_SOURCE_DIR}/tools/synthhead/library.cmake)
target_sources(bench_api PRIVATE ${PROJECT_SOURCE_DIR}/tools/qvzep-eval/eval_person.cpp
               ${PROJECT_SOURCE_DIR}/tools/qvzep-eval/job_modes.cpp
               ${PROJECT_SOURCE_DIR}/tools/qvzep-eval/serialized_job.cpp)
target_include_directories(bench_api PRIVATE ${PROJECT_SOURCE_DIR}/tools
                           ${PROJECT_SOURCE_DIR}/tools/qvzep-eval)
target_link_libraries(bench_api PRIVATE synthhead)
get_property(QVZEP_BENCH_SAMPLE_DATA_DIR GLOBAL PROPERTY QVZEP_SAMPLE_DATA_DIR)
if(QVZEP_BENCH_SAMPLE_DATA_DIR AND TARGET sample-data)
  add_dependencies(bench_api sample-data)
  target_compile_definitions(bench_api PRIVATE
    "QVZEP_BENCH_SAMPLE_DATA=\"${QVZEP_BENCH_SAMPLE_DATA_DIR}/\"")
endif()
