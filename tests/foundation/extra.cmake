# The reference computations (Eigen decompositions of matrices up to 440 x 440)
# are optimised in every build type so that Debug and sanitizer runs of the
# suite stay short; the library code under test keeps the build's own flags.
set_source_files_properties(
  ${CMAKE_CURRENT_SOURCE_DIR}/foundation/qv_matrix_reference_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/foundation/radial_basis_reference_test.cpp
  TARGET_DIRECTORY test_foundation
  PROPERTIES COMPILE_OPTIONS "-O2"
             # the program's precompiled header is made with the build's -O
             SKIP_PRECOMPILE_HEADERS ON)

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
