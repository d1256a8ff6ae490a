# qvzep-run on a package whose entries are compressed: the job fails for
# want of its data files (the package is refused, or a file is missing), and qvzep-run names the compressed entries as the
# cause. Run with -DQVZEP_RUN=, -DDATA_DIR=, -DWORK_DIR= and -DSOURCE_DIR=.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(GLOB data_files RELATIVE "${DATA_DIR}" "${DATA_DIR}/*")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${WORK_DIR}/compressed.zip" --format=zip
                        ${data_files}
                WORKING_DIRECTORY "${DATA_DIR}" RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "cannot pack the sample data")
endif()
execute_process(COMMAND "${QVZEP_RUN}" --front "${SOURCE_DIR}/samples/grace_hopper.jpg"
                        --front-points "${SOURCE_DIR}/samples/grace_hopper.front-points"
                        --data "${WORK_DIR}/compressed.zip" --out "${WORK_DIR}/head.qvh"
                OUTPUT_VARIABLE output RESULT_VARIABLE status)
message("${output}")
if(NOT (status EQUAL 7 OR status EQUAL 17) OR
   NOT output MATCHES "note: .*compressed.zip holds [0-9]+ compressed entries")
  message(FATAL_ERROR "expected result 7 or 17 with a note on the compressed entries (status ${status})")
endif()
