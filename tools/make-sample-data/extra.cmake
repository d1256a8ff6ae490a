# make-sample-data uses qvscramble's writers for its scrambled files and its
# package.
target_sources(make-sample-data PRIVATE
  ${PROJECT_SOURCE_DIR}/tools/qvscramble/data_file_writer.cpp
  ${PROJECT_SOURCE_DIR}/tools/qvscramble/image_writer.cpp
  ${PROJECT_SOURCE_DIR}/tools/qvscramble/package_writer.cpp)
target_link_libraries(make-sample-data PRIVATE qvzep_static synthhead modeltrain)
target_include_directories(make-sample-data PRIVATE ${PROJECT_SOURCE_DIR}/tools)

# The sample data set in the build tree, for the tests and the README:
# ${CMAKE_BINARY_DIR}/sample-data/ and ${CMAKE_BINARY_DIR}/sample-data.zip,
# remade whenever the tool changes. With QVZEP_DATA_FROM the build uses the
# set another build folder has made instead (CMakeLists.txt; the tool is
# still built: a test checks that it writes the same bytes).
if(NOT QVZEP_DATA_FROM)
  set(QVZEP_SAMPLE_DATA_DIR ${CMAKE_BINARY_DIR}/sample-data)
  if(QVZEP_SAMPLE_DATA_CACHE)
    set(write_set ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:make-sample-data>
        -DOUT=${QVZEP_SAMPLE_DATA_DIR} -DCACHE=${QVZEP_SAMPLE_DATA_CACHE}
        -P ${CMAKE_CURRENT_LIST_DIR}/kept_sample_data.cmake)
  else()
    set(write_set make-sample-data ${QVZEP_SAMPLE_DATA_DIR})
  endif()
  add_custom_command(
    OUTPUT ${QVZEP_SAMPLE_DATA_DIR}.zip
    COMMAND ${write_set}
    DEPENDS make-sample-data
    COMMENT "Writing the sample data set"
    VERBATIM)
  add_custom_target(sample-data ALL DEPENDS ${QVZEP_SAMPLE_DATA_DIR}.zip)
  # Where the tests find it (tests/CMakeLists.txt, support/build_paths.h).
  set_property(GLOBAL PROPERTY QVZEP_SAMPLE_DATA_DIR ${QVZEP_SAMPLE_DATA_DIR})
endif()
