# The head-file tool tests run qvh-dump itself, when it is built.
if(TARGET qvh-dump)
  add_dependencies(test_scenegraph qvh-dump)
  target_compile_definitions(test_scenegraph PRIVATE
    "QVH_DUMP_PATH=qvzep_test::QvhDumpPath()")  # support/build_paths.h
endif()
