# OpenCV (Debian libopencv-dev): the reference of BM_GaussPyramid_Ref.
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
target_include_directories(bench_foundation PRIVATE ${OpenCV_INCLUDE_DIRS})
target_link_libraries(bench_foundation PRIVATE opencv_core opencv_imgproc)
