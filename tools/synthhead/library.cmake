# The synthetic-head library: the person generator, the head builder, the
# software renderer and the picture truth. render-head is its command line;
# the trainers, the evaluation, the tests and the benchmarks link it.
if(NOT TARGET synthhead)
  find_package(PNG REQUIRED)
  find_package(nlohmann_json 3.2 REQUIRED)
  file(GLOB QVZEP_SYNTHHEAD_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_library(synthhead STATIC ${QVZEP_SYNTHHEAD_SOURCES})
  target_include_directories(synthhead PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(synthhead PUBLIC qvzep_static PRIVATE PNG::PNG nlohmann_json::nlohmann_json)
  target_compile_options(synthhead PRIVATE ${QVZEP_LIBRARY_OPTIONS})
endif()
