# Runs qvzep-eval on two persons (guided front jobs, kept heads) in this
# process and in two worker processes, and checks that both wrote the same
# head files and the same records and summary once the timings are taken
# out, and reported the jobs in the same order.
cmake_minimum_required(VERSION 3.25)
foreach(var QVZEP_EVAL DATA_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "qvzep_eval_workers.cmake needs -D${var}=...")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# The text of a file with every timing (a "seconds" field or the stage
# table's figures) taken out.
function(untimed path out)
  file(READ ${path} text)
  string(REGEX REPLACE "\"seconds[a-z_]*\": [-0-9.e+]+" "" text "${text}")
  string(REGEX REPLACE "[0-9.]+ s\n" " s\n" text "${text}")
  string(REGEX REPLACE "\\| [-0-9.e+]+ \\|" "| |" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(workers 1 2)
  set(dir ${WORK_DIR}/${workers})
  execute_process(
    COMMAND ${QVZEP_EVAL} --data ${DATA_DIR} --out ${dir} --persons 2 --size 300x400
            --modes guided-front --keep-heads --workers ${workers}
    RESULT_VARIABLE result OUTPUT_FILE ${dir}.out ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "qvzep-eval --workers ${workers} ended with ${result}:\n${error}")
  endif()
endforeach()

set(failures "")
file(GLOB heads RELATIVE ${WORK_DIR}/1/heads ${WORK_DIR}/1/heads/*)
list(LENGTH heads count)
if(count LESS 2)
  string(APPEND failures "  only ${count} files kept by the run in one process\n")
endif()
foreach(head ${heads})
  file(SHA256 ${WORK_DIR}/1/heads/${head} one)
  if(NOT EXISTS ${WORK_DIR}/2/heads/${head})
    string(APPEND failures "  ${head}: not written by the workers\n")
    continue()
  endif()
  file(SHA256 ${WORK_DIR}/2/heads/${head} two)
  if(NOT one STREQUAL two)
    string(APPEND failures "  ${head}: other bytes\n")
  endif()
endforeach()
foreach(file 1/jobs.json 1/summary.json 1/points.md 1/summary.md 1.out)
  untimed(${WORK_DIR}/${file} one)
  string(REGEX REPLACE "^1" "2" other ${file})
  untimed(${WORK_DIR}/${other} two)
  if(NOT one STREQUAL two)
    string(APPEND failures "  ${file} and ${other} differ\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "qvzep-eval's workers wrote other files:\n${failures}")
endif()
