# OpenCV (Debian libopencv-dev): the reference of BM_GaussPyramid_Ref.
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
target_include_directories(bench_foundation PRIVATE ${OpenCV_INCLUDE_DIRS})
target_link_libraries(bench_foundation PRIVATE opencv_core opencv_imgproc)

# libzip (Debian libzip-dev): the reference of BM_PackageRead_Ref. The
# package itself is written with qvscramble's package writer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(bench_foundation PRIVATE PkgConfig::LIBZIP)
target_sources(bench_foundation PRIVATE ${PROJECT_SOURCE_DIR}/tools/qvscramble/package_writer.cpp)
target_include_directories(bench_foundation PRIVATE ${PROJECT_SOURCE_DIR}/tools)
