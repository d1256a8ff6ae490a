# Makes the README's pictures: for each sample photo, the guided job of
# qvzep-run on the sample data set, then render-head's three views of the
# head it wrote beside the photo, as docs/<sample>-head.png. Run through the
# build's `readme-pictures` target, which passes QVZEP_RUN, RENDER_HEAD,
# DATA_DIR, SOURCE_DIR and WORK_DIR.
cmake_minimum_required(VERSION 3.25)
foreach(var QVZEP_RUN RENDER_HEAD DATA_DIR SOURCE_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "readme_pictures.cmake needs -D${var}=...")
  endif()
endforeach()
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(sample grace_hopper astronaut)
  set(photo ${SOURCE_DIR}/samples/${sample}.jpg)
  set(head ${WORK_DIR}/${sample}.qvh)
  execute_process(
    COMMAND ${QVZEP_RUN} --front ${photo} --front-points ${SOURCE_DIR}/samples/${sample}.front-points
            --data ${DATA_DIR}/ --out ${head}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "qvzep-run on ${sample} ended with ${result}:\n${output}")
  endif()
  execute_process(
    COMMAND ${RENDER_HEAD} --head ${head} --three-views --photo ${photo} --size 240x300
            --out ${SOURCE_DIR}/docs/${sample}-head.png
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "render-head on ${sample} ended with ${result}:\n${output}")
  endif()
  message(STATUS "docs/${sample}-head.png")
endforeach()
