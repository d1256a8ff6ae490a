# Runs `nm -D --defined-only` on the shared library and compares the defined
# symbols with the host API. Usage: cmake -DNM=nm -DLIBRARY=lib.so -P this.
set(expected QVZEP QVZEP_Free QVZEP_GetCaps QVZEP_Init QVZEP_InitExtra QVZEP_InitPhotos
             QVZEP_InitUserPrefs QVZEP_Interrupt QVZEP_LiveUpdate QVZEP_Release QVZEP_with_kob)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(found)
foreach(line ${lines})
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ ]+)$")
    list(APPEND found ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported symbols differ\n  expected: ${expected}\n  found:    ${found}")
endif()
message(STATUS "exports: ${found}")
