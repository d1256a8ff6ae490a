# The synthetic-head library's tests link the library (made by the tools
# tree, or here when the tools are not built).
include(${PROJECT_SOURCE_DIR}/tools/synthhead/library.cmake)
find_package(nlohmann_json 3.2 REQUIRED)
target_link_libraries(test_synth PRIVATE synthhead nlohmann_json::nlohmann_json)
# The sample templates (tools/make-sample-data); their tests skip when the
# tools are not built.
if(TARGET sample-data)
  add_dependencies(test_synth sample-data)
  target_compile_definitions(test_synth PRIVATE
    "QVZEP_SAMPLE_DATA_DIR=qvzep_test::SampleDataDirPath()"
    "QVZEP_SAMPLE_DATA_PACKAGE=qvzep_test::SampleDataPackagePath()")
endif()
# render-head's three views.
target_sources(test_synth PRIVATE ${PROJECT_SOURCE_DIR}/tools/render-head/three_views.cpp)
target_include_directories(test_synth PRIVATE ${PROJECT_SOURCE_DIR}/tools/render-head)
# qvzep-eval's surface distance inside the skin mask outline.
target_sources(test_synth PRIVATE ${PROJECT_SOURCE_DIR}/tools/qvzep-eval/surface_distance.cpp)
target_include_directories(test_synth PRIVATE ${PROJECT_SOURCE_DIR}/tools/qvzep-eval)
# qvzep-eval's point offsets.
target_sources(test_synth PRIVATE ${PROJECT_SOURCE_DIR}/tools/qvzep-eval/point_offsets.cpp)
# qvzep-eval's affine alignment of a head to the person.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
target_sources(test_synth PRIVATE ${PROJECT_SOURCE_DIR}/tools/qvzep-eval/affine_alignment.cpp)
target_link_libraries(test_synth PRIVATE Eigen3::Eigen)
# qvzep-eval's drawing of a head where its texture came from.
target_sources(test_synth PRIVATE ${PROJECT_SOURCE_DIR}/tools/qvzep-eval/texture_view.cpp)
# qvzep-eval's return of automatic side points into the photo's pixels.
target_sources(test_synth PRIVATE ${PROJECT_SOURCE_DIR}/tools/qvzep-eval/side_photo_frame.cpp)
# qvzep-eval's persons and their photos.
target_sources(test_synth PRIVATE ${PROJECT_SOURCE_DIR}/tools/qvzep-eval/eval_person.cpp)
# qvzep-eval's person runs as bytes, as its worker processes hand them back.
target_sources(test_synth PRIVATE ${PROJECT_SOURCE_DIR}/tools/qvzep-eval/person_run_bytes.cpp)
# face-realism's hit rate by the persons' attributes (plain C++, no OpenCV).
target_sources(test_synth PRIVATE ${PROJECT_SOURCE_DIR}/tools/face-realism/hit_breakdown.cpp)
target_include_directories(test_synth PRIVATE ${PROJECT_SOURCE_DIR}/tools/face-realism)
