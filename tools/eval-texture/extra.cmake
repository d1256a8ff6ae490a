# eval-texture measures the appearance stage on synthetic ground truth.
target_link_libraries(eval-texture PRIVATE texture-truth)
