# make-sample-data uses qvscramble's writers for its scrambled files and its
# package.
target_sources(make-sample-data PRIVATE
  ${PROJECT_SOURCE_DIR}/tools/qvscramble/data_file_writer.cpp
  ${PROJECT_SOURCE_DIR}/tools/qvscramble/image_writer.cpp
  ${PROJECT_SOURCE_DIR}/tools/qvscramble/package_writer.cpp)
target_link_libraries(make-sample-data PRIVATE qvzep_static synthhead)
target_include_directories(make-sample-data PRIVATE ${PROJECT_SOURCE_DIR}/tools)

# The sample data set in the build tree, for the tests and the README:
# ${CMAKE_BINARY_DIR}/sample-data/ and ${CMAKE_BINARY_DIR}/sample-data.zip,
# remade whenever the tool changes.
set(QVZEP_SAMPLE_DATA_DIR ${CMAKE_BINARY_DIR}/sample-data)
add_custom_command(
  OUTPUT ${QVZEP_SAMPLE_DATA_DIR}.zip
  COMMAND make-sample-data ${QVZEP_SAMPLE_DATA_DIR}
  DEPENDS make-sample-data
  COMMENT "Writing the sample data set"
  VERBATIM)
add_custom_target(sample-data ALL DEPENDS ${QVZEP_SAMPLE_DATA_DIR}.zip)
