# qvzep-eval runs whole jobs through the public interface on the
# synthetic-head library's persons; it measures the heads with eval-head's
# alignments (Eigen) and names results with qvzep-run's table.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
target_sources(qvzep-eval PRIVATE ${PROJECT_SOURCE_DIR}/tools/eval-head/head_metrics.cpp
               ${PROJECT_SOURCE_DIR}/tools/qvzep-run/result_texts.cpp)
target_include_directories(qvzep-eval PRIVATE ${PROJECT_SOURCE_DIR}/tools
                           ${PROJECT_SOURCE_DIR}/tools/qvzep-run)
target_link_libraries(qvzep-eval PRIVATE synthhead qvzep_static Eigen3::Eigen)
