target_link_libraries(eval-side PRIVATE modeltrain)
