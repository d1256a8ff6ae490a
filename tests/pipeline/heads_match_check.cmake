# Runs qvzep-eval of this (32-bit) build and of the 64-bit build that made
# the sample data set on the same person (a guided and an automatic front +
# side job, fixed clock; the automatic one alone under an emulator) and
# checks that both read the same photos and wrote the same head files, byte
# for byte.
cmake_minimum_required(VERSION 3.25)
foreach(var EVAL_HERE EVAL_OTHER DATA_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "heads_match_check.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT EXISTS ${EVAL_OTHER})
  message(FATAL_ERROR "${EVAL_OTHER} is missing: build qvzep-eval in the build that made the sample data set")
endif()
# Under an emulator (QVZEP_EMULATED=1) a whole job takes minutes: only the
# automatic front + side job runs there. It goes through every stage of a job
# (the serialized job record, the automatic location of both photos, the
# reconstruction, the colours and the finishing, the head file); a guided
# job differs from it only before the reconstruction, in taking the host's
# points instead of locating them.
set(modes guided-front-side,auto-front-side)
if("$ENV{QVZEP_EMULATED}" STREQUAL "1")
  set(modes auto-front-side)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(build here other)
  if(build STREQUAL "here")
    set(program ${EVAL_HERE})
  else()
    set(program ${EVAL_OTHER})
  endif()
  execute_process(
    COMMAND ${program} --data ${DATA_DIR} --out ${WORK_DIR}/${build} --persons 1 --size 300x400
            --modes ${modes} --keep-heads
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${program} ended with ${result}:\n${output}")
  endif()
endforeach()

file(GLOB other_heads RELATIVE ${WORK_DIR}/other/heads ${WORK_DIR}/other/heads/*.qvh)
file(GLOB here_heads RELATIVE ${WORK_DIR}/here/heads ${WORK_DIR}/here/heads/*.qvh)
list(SORT other_heads)
list(SORT here_heads)
if(NOT other_heads STREQUAL here_heads)
  message(FATAL_ERROR "the builds wrote different sets of heads:\n  here: ${here_heads}\n  other: ${other_heads}")
endif()
if(NOT other_heads)
  message(FATAL_ERROR "no job wrote a head")
endif()
# The photos and guide points first: when they differ, the renders differ
# and the heads cannot be compared.
file(GLOB inputs RELATIVE ${WORK_DIR}/other/heads ${WORK_DIR}/other/heads/*.jpg
     ${WORK_DIR}/other/heads/*-points)
foreach(input ${inputs})
  file(SHA256 ${WORK_DIR}/here/heads/${input} here_digest)
  file(SHA256 ${WORK_DIR}/other/heads/${input} other_digest)
  if(NOT here_digest STREQUAL other_digest)
    message(FATAL_ERROR "the builds drew different inputs (${input}): the synthetic renders differ")
  endif()
endforeach()
set(differing "")
foreach(head ${here_heads})
  file(SHA256 ${WORK_DIR}/here/heads/${head} here_digest)
  file(SHA256 ${WORK_DIR}/other/heads/${head} other_digest)
  if(NOT here_digest STREQUAL other_digest)
    string(APPEND differing "  ${head}\n")
  endif()
endforeach()
if(differing)
  message(FATAL_ERROR "heads that differ between the builds:\n${differing}")
endif()
list(LENGTH here_heads count)
message(STATUS "${count} heads identical")
