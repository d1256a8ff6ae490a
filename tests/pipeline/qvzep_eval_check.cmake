# Runs qvzep-eval on PERSONS synthetic persons (all four kinds of job) and
# checks its summary: every job ended with a result the failure table names,
# every guided job with 0 and nine in ten automatic front jobs too, no head
# holds a NaN or a magenta texel, the first person's guided jobs wrote the
# same bytes twice, and the accuracy
# stays inside the bounds below. The evaluation is deterministic, so the
# bounds cannot flake; they are the issue's targets where those are met
# today, and otherwise what 10 persons measure (3D RMS 0.051, x/y RMS
# 0.040, PSNR 14.9 dB, surface distance inside the skin mask 0.029 on
# 300 x 400 photos) with a margin that a real loss of accuracy still
# crosses: cameras pitched by the template's lean give 0.078 and 0.119,
# and the front's ear points pinning its contour warp gave 0.054 and
# 0.046 (the x/y bound catches that).
cmake_minimum_required(VERSION 3.25)
foreach(var QVZEP_EVAL DATA_DIR WORK_DIR PERSONS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "qvzep_eval_check.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT DEFINED WORKERS)
  set(WORKERS 1)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
  COMMAND ${QVZEP_EVAL} --data ${DATA_DIR} --out ${WORK_DIR} --persons ${PERSONS} --size 300x400
          --workers ${WORKERS}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "qvzep-eval ended with ${result}:\n${output}")
endif()
file(READ ${WORK_DIR}/summary.json summary)

set(failures "")
# expect(TEXT CONDITION...): TEXT joins the failures unless the condition
# holds.
macro(expect text)
  if(NOT (${ARGN}))
    string(APPEND failures "  ${text}\n")
  endif()
endmacro()

string(JSON jobs GET "${summary}" jobs)
math(EXPR all_jobs "4 * ${PERSONS}")
math(EXPR guided_jobs "2 * ${PERSONS}")
expect("jobs: ${jobs}, expected ${all_jobs}" ${jobs} EQUAL ${all_jobs})
string(JSON unnamed GET "${summary}" unnamed_results)
expect("${unnamed} jobs ended with a result the failure table does not name" ${unnamed} EQUAL 0)
string(JSON succeeded ERROR_VARIABLE missing GET "${summary}" results 0)
if(missing)
  set(succeeded 0)
endif()
expect("${succeeded} jobs ended with 0, fewer than the ${guided_jobs} guided ones" ${succeeded} GREATER_EQUAL ${guided_jobs})
foreach(key nan_heads magenta_texels unreadable_heads)
  string(JSON value GET "${summary}" ${key})
  expect("${key}: ${value}" ${value} EQUAL 0)
endforeach()
string(JSON identical GET "${summary}" identical_reruns)
expect("the reruns wrote other bytes" ${identical})

# key, comparison, bound (bounds in millionths: CMake compares integers).
foreach(bound
    "front_points_median_D;LESS_EQUAL;40000"
    "side_dn_median_Ds;LESS_EQUAL;40000"
    "mofp_rms_3d_height;LESS_EQUAL;56000"
    "front_only_xy_rms_height;LESS_EQUAL;44000"
    "front_psnr_db;GREATER_EQUAL;14300000"
    "smsk_surface_rms_height;LESS_EQUAL;38000"
    "auto_front_success;GREATER_EQUAL;900000"
    # Automatic side points in the photo's pixels: 10 persons measure 0.028.
    "auto_side_dn_median_Ds;LESS_EQUAL;45000")
  list(GET bound 0 key)
  list(GET bound 1 comparison)
  list(GET bound 2 limit)
  string(JSON value GET "${summary}" ${key})
  if(value STREQUAL "null")
    # Automatic front + side jobs may all fail on a single person.
    if(NOT key STREQUAL "auto_side_dn_median_Ds")
      string(APPEND failures "  ${key}: not measured\n")
    endif()
    continue()
  endif()
  # value * 1e6 as an integer, from its decimal text (six places).
  if(value MATCHES "^([0-9]+)\\.?([0-9]*)$")
    set(whole ${CMAKE_MATCH_1})
    string(SUBSTRING "${CMAKE_MATCH_2}000000" 0 6 fraction)
    math(EXPR micro "${whole} * 1000000 + 1${fraction} - 1000000")
  else()
    string(APPEND failures "  ${key}: ${value} is not a plain decimal\n")
    continue()
  endif()
  expect("${key}: ${value} (bound ${comparison} ${limit} millionths)" ${micro} ${comparison} ${limit})
endforeach()

if(failures)
  message(FATAL_ERROR "qvzep-eval on ${PERSONS} persons:\n${failures}\n${output}")
endif()
message(STATUS "qvzep-eval on ${PERSONS} persons: summary within bounds")
