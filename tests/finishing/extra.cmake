# Extras of the finishing tests, included from tests/CMakeLists.txt with `dir`
# set to this directory.
#
# The template-morph accuracy test morphs the sample data set's head template
# onto synthetic persons of the synthetic-head library and measures the
# morphed surface against theirs; without the sample data it skips.
include(${PROJECT_SOURCE_DIR}/tools/synthhead/library.cmake)
target_link_libraries(test_finishing PRIVATE synthhead)
if(TARGET sample-data)
  add_dependencies(test_finishing sample-data)
  # The macro names the function of support/build_paths.h that holds the path.
  target_compile_definitions(test_finishing PRIVATE
    "QVZEP_SAMPLE_DATA_DIR=qvzep_test::SampleDataDirPath()")
endif()
