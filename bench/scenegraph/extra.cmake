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
# OpenMesh (Debian libopenmesh-dev, found in cmake/Dependencies.cmake): the
# reference of BM_ProgMeshOpenMesh_Ref, its decimater with the quadric,
# normal-flipping and progressive-mesh modules.
target_link_libraries(bench_scenegraph PRIVATE OpenMeshCore OpenMeshTools)
# GCC 12 sees OpenMesh's default-constructed points (left uninitialised on
# purpose, then filled) pushed into its property arrays as maybe
# uninitialised; the warning is about OpenMesh's code, not ours.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/scenegraph/progmesh_bench.cpp
                            PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)
