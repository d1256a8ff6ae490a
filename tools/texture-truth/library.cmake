# The texture ground truth: a synthetic person rendered front and right
# profile with its true cameras and points, turned into the appearance
# stage's inputs, and the measures of the textures the stage makes.
# eval-texture prints its table; the finishing tests assert a case.
if(NOT TARGET texture-truth)
  include(${CMAKE_CURRENT_LIST_DIR}/../synthhead/library.cmake)
  file(GLOB QVZEP_TEXTURE_TRUTH_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_library(texture-truth STATIC ${QVZEP_TEXTURE_TRUTH_SOURCES})
  target_include_directories(texture-truth PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(texture-truth PUBLIC synthhead qvzep_static)
  target_compile_options(texture-truth PRIVATE ${QVZEP_LIBRARY_OPTIONS})
endif()
