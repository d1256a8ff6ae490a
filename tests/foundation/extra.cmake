# The reference computations (Eigen decompositions of matrices up to 440 x 440)
# are optimised in every build type so that Debug and sanitizer runs of the
# suite stay short; the library code under test keeps the build's own flags.
set_source_files_properties(
  ${CMAKE_CURRENT_SOURCE_DIR}/foundation/qv_matrix_reference_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/foundation/radial_basis_reference_test.cpp
  TARGET_DIRECTORY test_foundation
  PROPERTIES COMPILE_OPTIONS "-O2")
