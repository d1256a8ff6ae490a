# face-realism measures the synthetic persons with OpenCV's Haar cascades
# (a detector nobody here trained); OpenCV serves this measurement only. A
# build without a usable OpenCV (the 32-bit build has none) leaves the tool
# out of the default targets.
if(NOT QVZEP_M32)
  find_package(OpenCV QUIET COMPONENTS core imgcodecs imgproc objdetect)
endif()
if(OpenCV_FOUND)
  target_link_libraries(face-realism PRIVATE synthhead ${OpenCV_LIBS})
  target_include_directories(face-realism PRIVATE ${OpenCV_INCLUDE_DIRS})
else()
  message(STATUS "OpenCV not found: face-realism is not built")
  set_target_properties(face-realism PROPERTIES EXCLUDE_FROM_ALL ON)
  target_link_libraries(face-realism PRIVATE synthhead)
endif()
