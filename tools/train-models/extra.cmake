target_link_libraries(train-models PRIVATE modeltrain)
