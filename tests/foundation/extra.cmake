# The file-access tests make their fixtures with qvscramble's writers.
file(GLOB QVSCRAMBLE_WRITERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/qvscramble/*_writer.cpp)
target_sources(test_foundation PRIVATE ${QVSCRAMBLE_WRITERS})
target_include_directories(test_foundation PRIVATE ${PROJECT_SOURCE_DIR}/tools)
# And one test runs the tool itself, when it is built.
if(TARGET qvscramble)
  add_dependencies(test_foundation qvscramble)
  target_compile_definitions(test_foundation PRIVATE
    "QVSCRAMBLE_PATH=qvzep_test::QvscramblePath()")  # support/build_paths.h
endif()
