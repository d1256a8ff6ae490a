# Libraries the library itself uses (from Debian packages): libjpeg and zlib.
# Reference libraries (Eigen, OpenCV, meshoptimizer, libzip) are looked up
# by the tests and benchmarks that use them, never here; OpenMesh (Debian
# libopenmesh-dev), which only the benchmarks use, is looked up here when
# they are built.

find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

add_library(qvzep_deps INTERFACE)
target_link_libraries(qvzep_deps INTERFACE JPEG::JPEG ZLIB::ZLIB Threads::Threads)

if(QVZEP_BENCH)
  # The reference of the progressive-mesh benchmark pair BM_ProgMeshOpenMesh.
  find_package(OpenMesh REQUIRED)
endif()
