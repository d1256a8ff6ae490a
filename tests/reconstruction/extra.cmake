# The reconstruction tests run ground-truth jobs made from the synthetic
# persons of tools/synthhead, with the job builder and the measures of
# tools/eval-head.
include(${PROJECT_SOURCE_DIR}/tools/synthhead/library.cmake)
target_sources(test_reconstruction PRIVATE
  ${PROJECT_SOURCE_DIR}/tools/eval-head/recon_truth.cpp
  ${PROJECT_SOURCE_DIR}/tools/eval-head/recon_run.cpp
  ${PROJECT_SOURCE_DIR}/tools/eval-head/head_metrics.cpp)
target_include_directories(test_reconstruction PRIVATE ${PROJECT_SOURCE_DIR}/tools/eval-head)
# The measures align heads with Eigen.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
target_link_libraries(test_reconstruction PRIVATE synthhead Eigen3::Eigen)
