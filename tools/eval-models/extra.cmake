target_link_libraries(eval-models PRIVATE modeltrain)
