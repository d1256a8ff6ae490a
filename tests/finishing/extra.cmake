# The appearance stage's ground-truth tests link the texture ground truth
# (made by the tools tree, or here when the tools are not built).
include(${PROJECT_SOURCE_DIR}/tools/texture-truth/library.cmake)
target_link_libraries(test_finishing PRIVATE texture-truth)
