# The head-file benchmark builds its scene with the test fixtures.
target_sources(bench_scenegraph PRIVATE
  ${PROJECT_SOURCE_DIR}/tests/support/head_mesh_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/head_scene_fixture.cpp)
