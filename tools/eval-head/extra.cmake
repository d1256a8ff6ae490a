# eval-head runs the reconstruction on the synthetic-head library's persons
# and measures it against their ground truth (Eigen for the alignments).
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
target_link_libraries(eval-head PRIVATE synthhead qvzep_static Eigen3::Eigen)
# Its texture section is the table of eval-texture.
target_link_libraries(eval-head PRIVATE texture-truth)
