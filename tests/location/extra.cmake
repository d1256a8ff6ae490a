# The accuracy tests of the face locator train and test on synthetic
# renders; the side analysis runs on rendered profiles with the sample data
# set's side model files (without the sample data those tests skip).
include(${PROJECT_SOURCE_DIR}/tools/synthhead/library.cmake)
include(${PROJECT_SOURCE_DIR}/tools/modeltrain/library.cmake)
target_link_libraries(test_location PRIVATE synthhead modeltrain)
if(TARGET sample-data)
  add_dependencies(test_location sample-data)
  target_compile_definitions(test_location PRIVATE
    "QVZEP_SAMPLE_DATA_DIR=qvzep_test::SampleDataDirPath()")
endif()
