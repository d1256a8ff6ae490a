target_link_libraries(eval-contour PRIVATE modeltrain)
