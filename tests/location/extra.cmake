# The accuracy tests of the face locator train and test on synthetic
# renders.
include(${PROJECT_SOURCE_DIR}/tools/synthhead/library.cmake)
target_link_libraries(test_location PRIVATE synthhead)
