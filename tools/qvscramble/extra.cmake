# qvscramble's writers are also compiled into the tests that make fixtures
# with them (tests/foundation/extra.cmake).
target_link_libraries(qvscramble PRIVATE qvzep_static)
target_include_directories(qvscramble PRIVATE ${PROJECT_SOURCE_DIR}/tools)
