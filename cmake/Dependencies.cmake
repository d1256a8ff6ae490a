# Libraries the library itself uses (from Debian packages): libjpeg and zlib.
# Reference libraries (Eigen, OpenCV, meshoptimizer, libzip) are looked up
# by the tests and benchmarks that use them, never here.

find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

add_library(qvzep_deps INTERFACE)
target_link_libraries(qvzep_deps INTERFACE JPEG::JPEG ZLIB::ZLIB Threads::Threads)
