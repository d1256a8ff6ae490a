target_link_libraries(eval-front PRIVATE modeltrain)
