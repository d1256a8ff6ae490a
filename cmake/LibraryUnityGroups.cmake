# The library's sources compile in groups, one translation unit per group:
# a cold build (a fresh CI machine) compiles the shared headers a few times
# per folder instead of once per source. A source's group is its folder and
# a bucket picked by a hash of its file name, so adding a source never moves
# another one to a different group: a name clash between two sources' local
# helpers shows up in the build of the change that adds the second of them.
# Sources that must compile alone are listed below; -DQVZEP_UNITY_LIBRARY=OFF
# compiles every source alone (an editor's incremental build prefers that).
option(QVZEP_UNITY_LIBRARY "Compile the library's sources in groups" ON)
set(QVZEP_UNITY_BUCKETS 12)
set(QVZEP_SOURCES_ALONE)  # paths below src/; none today

if(QVZEP_UNITY_LIBRARY)
  set_target_properties(qvzep_objects PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  foreach(source IN LISTS QVZEP_SOURCES)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/src ${source})
    if(relative IN_LIST QVZEP_SOURCES_ALONE)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    get_filename_component(folder ${relative} DIRECTORY)
    get_filename_component(name ${relative} NAME)
    string(MD5 digest ${name})
    string(SUBSTRING ${digest} 0 6 prefix)
    math(EXPR bucket "0x${prefix} % ${QVZEP_UNITY_BUCKETS}")
    string(REPLACE "/" "_" folder_key "${folder}")
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${folder_key}_${bucket}")
  endforeach()
endif()
