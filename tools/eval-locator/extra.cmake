target_link_libraries(eval-locator PRIVATE modeltrain)
