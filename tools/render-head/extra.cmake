# render-head is the command line of the synthetic-head library.
target_link_libraries(render-head PRIVATE synthhead)
