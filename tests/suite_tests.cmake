# Registers a GoogleTest program's tests with ctest one suite at a time: one
# ctest test per suite, which runs the program with --gtest_filter=SUITE.*,
# named "SUITE.*" and labelled LABEL. Run after the program is built (see
# tests/CMakeLists.txt, QVZEP_TEST_PER_SUITE); writes CTEST_FILE.
#
# Cases whose full name ("Prefix/Suite.Case/N") matches SEPARATE keep a ctest
# test of their own, named like the case: shards of one long test are meant
# to be spread over the processors.
#
# The tests named in COSTS_FILE (lines "SECONDS REGEX", matched against the
# ctest test's name) get SECONDS as their COST: ctest starts the costliest
# first, so that on few processors no long test starts last and runs alone.
# A later run of ctest in the same build directory orders by the times it
# measured instead.
#
# Arguments (-D): TEST_EXECUTABLE, TEST_EXECUTOR (an emulator, may be
# empty), TEST_WORKING_DIR, LABEL, SEPARATE (a regular expression, may be
# empty), COSTS_FILE (may be empty), CTEST_FILE, DISCOVERY_TIMEOUT.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${TEST_EXECUTABLE}")
  message(FATAL_ERROR "No test program at ${TEST_EXECUTABLE}")
endif()
execute_process(
  COMMAND ${TEST_EXECUTOR} "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT ${DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}")
endif()

# Names are identifiers, "/" and digits; brackets and semicolons can only
# stand in the parameter comments ("# GetParam() = ..."), which are dropped:
# they are taken out before the listing becomes a list of lines.
string(REGEX REPLACE "[][;]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(separate_cases "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^ ")
    string(REGEX REPLACE "\\.$" "" suite "${line}")
    continue()
  endif()
  string(STRIP "${line}" case)
  if(suite STREQUAL "")
    message(FATAL_ERROR "Test case ${case} listed before any suite in ${TEST_EXECUTABLE}")
  endif()
  if(suite MATCHES "^DISABLED_" OR case MATCHES "^DISABLED_")
    continue()   # --gtest_filter runs no disabled case, as ctest runs none
  endif()
  if(NOT SEPARATE STREQUAL "" AND "${suite}.${case}" MATCHES "${SEPARATE}")
    list(APPEND separate_cases "${suite}.${case}")
  elseif(NOT suite IN_LIST suites)
    list(APPEND suites "${suite}")
  endif()
endforeach()

set(cost_seconds "")
set(cost_patterns "")
if(NOT "${COSTS_FILE}" STREQUAL "")
  file(STRINGS "${COSTS_FILE}" cost_lines REGEX "^[0-9]+ +[^ ]+$")
  foreach(cost_line IN LISTS cost_lines)
    string(REGEX MATCH "^([0-9]+) +([^ ]+)$" matched "${cost_line}")
    list(APPEND cost_seconds "${CMAKE_MATCH_1}")
    list(APPEND cost_patterns "${CMAKE_MATCH_2}")
  endforeach()
endif()
list(LENGTH cost_patterns cost_count)

set(script "")
macro(add_one name filter)
  set(cost "")
  if(cost_count GREATER 0)
    math(EXPR last "${cost_count} - 1")
    foreach(i RANGE ${last})
      list(GET cost_patterns ${i} pattern)
      if("${name}" MATCHES "${pattern}")
        list(GET cost_seconds ${i} cost)
        break()
      endif()
    endforeach()
  endif()
  string(APPEND script
    "add_test([==[${name}]==] ${TEST_EXECUTOR} [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
    " LABELS [==[${LABEL}]==]")
  if(NOT cost STREQUAL "")
    string(APPEND script " COST ${cost}")
  endif()
  string(APPEND script ")\n")
endmacro()
foreach(suite IN LISTS suites)
  # The suite's cases but those registered on their own.
  set(filter "${suite}.*")
  set(excluded "")
  foreach(full IN LISTS separate_cases)
    if(full MATCHES "^([^.]*)\\." AND CMAKE_MATCH_1 STREQUAL suite)
      string(APPEND excluded ":${full}")
    endif()
  endforeach()
  if(NOT excluded STREQUAL "")
    string(SUBSTRING "${excluded}" 1 -1 excluded)
    string(APPEND filter "-${excluded}")
  endif()
  add_one("${suite}.*" "${filter}")
endforeach()
foreach(full IN LISTS separate_cases)
  add_one("${full}" "${full}")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
