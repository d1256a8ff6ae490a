# The head-file and progressive-mesh benchmarks build their scenes and
# meshes with the test fixtures.
target_sources(bench_scenegraph PRIVATE
  ${PROJECT_SOURCE_DIR}/tests/support/head_mesh_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/head_scene_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/pmesh_checks.cpp)

# meshoptimizer (Debian libmeshoptimizer-dev): the reference of
# BM_ProgMeshBuild_Ref. The progressive-mesh benchmark measures with the head
# fixture too (already in the sources above).
find_package(meshoptimizer REQUIRED)
target_link_libraries(bench_scenegraph PRIVATE meshoptimizer::meshoptimizer)
