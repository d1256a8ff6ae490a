# render-head is the command line of the synthetic-head library.
target_link_libraries(render-head PRIVATE synthhead)
target_include_directories(render-head PRIVATE ${CMAKE_CURRENT_LIST_DIR})
