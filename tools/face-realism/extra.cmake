# face-realism measures the synthetic persons with OpenCV's Haar cascades
# (a detector nobody here trained); OpenCV serves this measurement only.
find_package(OpenCV REQUIRED COMPONENTS core imgproc objdetect)
target_link_libraries(face-realism PRIVATE synthhead ${OpenCV_LIBS})
target_include_directories(face-realism PRIVATE ${OpenCV_INCLUDE_DIRS})
