# The reference library: double-precision results computed with Eigen (the
# arithmetic of Dense and the decompositions) for the tests and benchmarks.
# Eigen's templates are expanded here once per configuration instead of in
# every test source that needs a reference, and compiled optimised in every
# build type, so that Debug and sanitizer runs of the large references stay
# short. The AddressSanitizer + UBSan build leaves their instrumentation out
# of it: they watch our code, which the library and the test sources hold
# (those keep it), not Eigen's.
if(NOT TARGET qvzep_reference)
  find_package(Eigen3 3.3 REQUIRED NO_MODULE)
  file(GLOB QVZEP_REFERENCE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_library(qvzep_reference STATIC ${QVZEP_REFERENCE_SOURCES})
  # Its headers are included as "support/reference/NAME.h", as the tests' own.
  get_filename_component(qvzep_reference_include ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
  target_include_directories(qvzep_reference PUBLIC ${qvzep_reference_include})
  target_link_libraries(qvzep_reference PRIVATE Eigen3::Eigen)
  target_compile_options(qvzep_reference PRIVATE -O2)
  if(QVZEP_SANITIZE)
    target_compile_options(qvzep_reference PRIVATE -fno-sanitize=all)
  endif()
endif()
