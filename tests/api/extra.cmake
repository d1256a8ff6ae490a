# Extras of the api tests, included from tests/CMakeLists.txt with `dir` set
# to this directory.

# A host program in C that includes only the public header and links the
# shared library.
add_executable(c_api_program ${dir}/c_api_program.c)
target_link_libraries(c_api_program PRIVATE qvzep)
target_include_directories(c_api_program PRIVATE ${PROJECT_SOURCE_DIR}/include)
set_target_properties(c_api_program PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON
                                               C_EXTENSIONS OFF)
target_compile_options(c_api_program PRIVATE -Wall -Werror)
add_test(NAME api.c_api_program COMMAND c_api_program)
set_tests_properties(api.c_api_program PROPERTIES LABELS api)

# The shared library exports exactly the eleven host functions.
find_program(QVZEP_NM NAMES nm REQUIRED)
add_test(NAME api.exported_symbols
         COMMAND ${CMAKE_COMMAND} -DNM=${QVZEP_NM} -DLIBRARY=$<TARGET_FILE:qvzep>
                 -P ${dir}/check_exports.cmake)
set_tests_properties(api.exported_symbols PROPERTIES LABELS api)

# The identifier-map tests put maps into packages with qvscramble's writer.
target_sources(test_api PRIVATE ${PROJECT_SOURCE_DIR}/tools/qvscramble/package_writer.cpp)
target_include_directories(test_api PRIVATE ${PROJECT_SOURCE_DIR}/tools)

# The sample data set (tools/make-sample-data), made by the sample-data
# target or named by QVZEP_DATA_FROM. Tests that use it skip when the build
# has neither; the test that runs the tool, when the tools are not built.
# The macros name the functions of support/build_paths.h that hold the paths.
if(TARGET sample-data)
  add_dependencies(test_api sample-data)
  target_compile_definitions(test_api PRIVATE
    "QVZEP_SAMPLE_DATA_DIR=qvzep_test::SampleDataDirPath()"
    "QVZEP_SAMPLE_DATA_PACKAGE=qvzep_test::SampleDataPackagePath()")
endif()
if(TARGET make-sample-data)
  target_compile_definitions(test_api PRIVATE
    "MAKE_SAMPLE_DATA_PATH=qvzep_test::MakeSampleDataPath()")
endif()
if(TARGET qvh-dump)
  add_dependencies(test_api qvh-dump)
  target_compile_definitions(test_api PRIVATE "QVH_DUMP_PATH=qvzep_test::QvhDumpPath()")
endif()
