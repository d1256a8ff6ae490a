target_link_libraries(eval-profile PRIVATE modeltrain)
