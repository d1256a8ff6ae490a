# eval-front reads the hand-placed guide points of a photo with qvzep-run's
# reader of guide-point files.
target_sources(eval-front PRIVATE ${PROJECT_SOURCE_DIR}/tools/qvzep-run/points_file.cpp)
target_include_directories(eval-front PRIVATE ${PROJECT_SOURCE_DIR}/tools/qvzep-run)
target_link_libraries(eval-front PRIVATE modeltrain)
