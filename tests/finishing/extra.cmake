# Extras of the finishing tests, included from tests/CMakeLists.txt with `dir`
# set to this directory.
#
# The appearance stage's ground-truth tests link the texture ground truth
# (made by the tools tree, or here when the tools are not built); it brings
# the synthetic-head library, which the template-morph accuracy test uses to
# morph the sample data set's head template onto synthetic persons and
# measure the morphed surface against theirs (without the sample data it
# skips).
include(${PROJECT_SOURCE_DIR}/tools/texture-truth/library.cmake)
target_link_libraries(test_finishing PRIVATE texture-truth synthhead)
if(TARGET sample-data)
  add_dependencies(test_finishing sample-data)
  # The macro names the function of support/build_paths.h that holds the path.
  target_compile_definitions(test_finishing PRIVATE
    "QVZEP_SAMPLE_DATA_DIR=qvzep_test::SampleDataDirPath()")
endif()
