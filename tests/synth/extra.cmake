# The synthetic-head library's tests link the library (made by the tools
# tree, or here when the tools are not built).
include(${PROJECT_SOURCE_DIR}/tools/synthhead/library.cmake)
find_package(nlohmann_json 3.2 REQUIRED)
target_link_libraries(test_synth PRIVATE synthhead nlohmann_json::nlohmann_json)
