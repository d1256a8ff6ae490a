# The model trainers' library: training pictures of synthetic persons, the
# frames the models live in, the statistics of shape sections and the
# writers of the model files. train-models, eval-models, make-sample-data
# and the tests link it.
include(${CMAKE_CURRENT_LIST_DIR}/../synthhead/library.cmake)
if(NOT TARGET modeltrain)
  file(GLOB QVZEP_MODELTRAIN_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_library(modeltrain STATIC ${QVZEP_MODELTRAIN_SOURCES})
  target_include_directories(modeltrain PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(modeltrain PUBLIC qvzep_static synthhead)
  target_compile_options(modeltrain PRIVATE ${QVZEP_LIBRARY_OPTIONS})
endif()
