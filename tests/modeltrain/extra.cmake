# The model trainers' tests link the trainers' library (made by the tools
# tree, or here when the tools are not built).
include(${PROJECT_SOURCE_DIR}/tools/modeltrain/library.cmake)
target_link_libraries(test_modeltrain PRIVATE modeltrain)
