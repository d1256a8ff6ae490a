# The accuracy tests of the face locator train and test on synthetic
# renders. The front and side analysis tests run on renders with exact
# truth, read the trained models of the sample data set (they skip without
# it) and measure through the evaluation library of eval-front.
include(${PROJECT_SOURCE_DIR}/tools/synthhead/library.cmake)
include(${PROJECT_SOURCE_DIR}/tools/modeltrain/library.cmake)
target_link_libraries(test_location PRIVATE synthhead modeltrain)
if(TARGET sample-data)
  add_dependencies(test_location sample-data)
  # The macro names the function of support/build_paths.h that holds the path.
  target_compile_definitions(test_location PRIVATE
    "QVZEP_SAMPLE_DATA_DIR=qvzep_test::SampleDataDirPath()")
endif()
