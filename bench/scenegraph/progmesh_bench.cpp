// The progressive-mesh build against Debian's meshoptimizer and against
// OpenMesh's decimater: all reduce the head-like test mesh (about 20,000 and
// about 60,000 triangles) to the same triangle count, and every result is
// measured against the original surface (mean and largest distance of
// points sampled over the result, relative to the bounding-box diagonal).
//
// Arguments: the head's triangle count; the share of triangles to keep, in
// per cent (0: as far as the build goes, to its coarsest base mesh); the
// scale of the head (100: the pipeline's model units, about 20 units tall;
// 1: the fixture's own size, about 0.2). BM_ProgMeshBuild_Ours builds the
// progressive mesh (maxCollapses for the share, or unlimited) and measures
// its base mesh; BM_ProgMeshBuild_Ref runs meshopt_simplify to the triangle
// count of the base mesh of the same arguments. BM_ProgMeshOpenMesh_Ours is
// the same build; BM_ProgMeshOpenMesh_Ref is OpenMesh's decimater doing the
// same class of work (quadric error, normals turning by at most 45 degrees,
// every collapse recorded for a progressive mesh) to the same triangle count,
// the mesh copied in each iteration as our build copies its source and
// compacted at the end as our build numbers its base mesh.
// Every benchmark of a pair reports the same counters.
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Decimater/DecimaterT.hh>
#include <OpenMesh/Tools/Decimater/ModNormalFlippingT.hh>
#include <OpenMesh/Tools/Decimater/ModProgMeshT.hh>
#include <OpenMesh/Tools/Decimater/ModQuadricT.hh>
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/triangle_mesh.h"
#include "support/head_mesh_fixture.h"
#include "support/pmesh_checks.h"
#include "surface_distance.h"

namespace {

using Key = std::array<int64_t, 3>;
using OpenMeshMesh = OpenMesh::TriMesh_ArrayKernelT<>;

struct Head {
  QVSG_SCENEGRAPH graph;
  QVSG_TRIANGLEMESH* mesh = nullptr;
  std::vector<float> positions;
  std::vector<uint32_t> triangles;
  std::unique_ptr<SurfaceDistance> distance;
  std::unique_ptr<OpenMeshMesh> openMesh;  // made on first use, with face normals
};

Head& HeadFor(int64_t triangles, int64_t scale) {
  static std::map<std::pair<int64_t, int64_t>, std::unique_ptr<Head>> heads;
  std::unique_ptr<Head>& head = heads[{triangles, scale}];
  if (head != nullptr) return *head;
  head = std::make_unique<Head>();
  head->mesh = new QVSG_TRIANGLEMESH;
  head->mesh->setSceneGraph(&head->graph);
  head->graph.getNodePool().addNode(head->mesh);
  head->mesh->addRef();
  qvzep_test::MakeHeadMesh(*head->mesh, static_cast<int32_t>(triangles));
  for (int32_t v = 0; v < head->mesh->vertices.getNumVertices(); ++v) {
    QVSG_VERTEX& p = head->mesh->vertices.getData()[v];
    p.x *= static_cast<float>(scale);
    p.y *= static_cast<float>(scale);
    p.z *= static_cast<float>(scale);
    head->positions.insert(head->positions.end(), {p.x, p.y, p.z});
  }
  head->mesh->updateTriangleVertices();
  for (int32_t t = 0; t < head->mesh->triangles.getNumTriangles(); ++t) {
    for (int c = 0; c < 3; ++c) {
      head->triangles.push_back(static_cast<uint32_t>(head->mesh->triangles.getData()[t].vertices[c]));
    }
  }
  head->distance = std::make_unique<SurfaceDistance>(head->positions, head->triangles);
  return *head;
}

// The triangle count our build reached, per arguments, for the reference.
std::map<Key, int32_t>& ReachedTriangles() {
  static std::map<Key, int32_t> reached;
  return reached;
}

Key KeyOf(const benchmark::State& state) { return {state.range(0), state.range(1), state.range(2)}; }

int MaxCollapses(const Head& head, int64_t percent) {
  if (percent <= 0) return 1 << 30;
  const int32_t n = head.mesh->triangles.getNumTriangles();
  return static_cast<int>((n - n * percent / 100) / 2);
}

// Builds into a fresh graph and returns the base mesh's positions and
// triangles.
void BuildOnce(Head& head, int maxCollapses, std::vector<float>* positions,
               std::vector<uint32_t>* triangles, int* collapses) {
  QVSG_SCENEGRAPH graph;
  QVSG_PROGMESH* mesh = qvzep_test::BuildProgressiveMesh(graph, *head.mesh, maxCollapses, collapses);
  if (positions == nullptr) return;
  const QVSG_TRIANGLEMESH* base = mesh->getBaseMesh();
  positions->clear();
  triangles->clear();
  for (int32_t v = 0; v < base->vertices.getNumVertices(); ++v) {
    const QVSG_VERTEX& p = base->vertices.getData()[v];
    positions->insert(positions->end(), {p.x, p.y, p.z});
  }
  for (int32_t t = 0; t < base->triangles.getNumTriangles(); ++t) {
    for (int c = 0; c < 3; ++c) {
      triangles->push_back(static_cast<uint32_t>(base->wedges.at(base->triangles.getData()[t].wedges[c])->vertex));
    }
  }
}

void Report(benchmark::State& state, const Head& head, const std::vector<float>& positions,
            const std::vector<uint32_t>& triangles) {
  const SurfaceDistance::Result error = head.distance->measure(positions, triangles);
  state.counters["source_tris"] = static_cast<double>(head.triangles.size() / 3);
  state.counters["result_tris"] = static_cast<double>(triangles.size() / 3);
  state.counters["err_mean"] = error.mean;
  state.counters["err_max"] = error.max;
}

void BM_ProgMeshBuild_Ours(benchmark::State& state) {
  Head& head = HeadFor(state.range(0), state.range(2));
  const int limit = MaxCollapses(head, state.range(1));
  std::vector<float> positions;
  std::vector<uint32_t> triangles;
  int collapses = 0;
  for (auto _ : state) {
    BuildOnce(head, limit, &positions, &triangles, &collapses);
  }
  ReachedTriangles()[KeyOf(state)] = static_cast<int32_t>(triangles.size() / 3);
  state.counters["collapses"] = collapses;
  state.counters["target_tris"] = static_cast<double>(triangles.size() / 3);
  Report(state, head, positions, triangles);
}

// The triangle count our build reaches with the benchmark's arguments.
int32_t TargetTriangles(benchmark::State& state, Head& head) {
  auto reached = ReachedTriangles().find(KeyOf(state));
  if (reached != ReachedTriangles().end()) return reached->second;
  std::vector<float> positions;
  std::vector<uint32_t> triangles;
  int collapses = 0;
  BuildOnce(head, MaxCollapses(head, state.range(1)), &positions, &triangles, &collapses);
  const int32_t target = static_cast<int32_t>(triangles.size() / 3);
  ReachedTriangles()[KeyOf(state)] = target;
  return target;
}

void BM_ProgMeshBuild_Ref(benchmark::State& state) {
  Head& head = HeadFor(state.range(0), state.range(2));
  const int32_t target = TargetTriangles(state, head);
  std::vector<uint32_t> result(head.triangles.size());
  size_t count = 0;
  float relativeError = 0.0f;
  for (auto _ : state) {
    count = meshopt_simplify(result.data(), head.triangles.data(), head.triangles.size(),
                             head.positions.data(), head.positions.size() / 3, 3 * sizeof(float),
                             static_cast<size_t>(target) * 3, 1e9f, 0, &relativeError);
    benchmark::DoNotOptimize(count);
  }
  result.resize(count);
  state.counters["target_tris"] = target;
  Report(state, head, head.positions, result);
}

// {triangles, per cent kept (0: to the coarsest), scale}
void Arguments(benchmark::internal::Benchmark* b) {
  b->Args({20000, 10, 100});
  b->Args({20000, 0, 100});
  b->Args({60000, 10, 100});
  b->Args({60000, 0, 100});
  b->Args({20000, 10, 1});
  b->Unit(benchmark::kMillisecond);
  b->Iterations(1);
}

BENCHMARK(BM_ProgMeshBuild_Ours)->Apply(Arguments);
BENCHMARK(BM_ProgMeshBuild_Ref)->Apply(Arguments);

const OpenMeshMesh& OpenMeshOf(Head& head) {
  if (head.openMesh != nullptr) return *head.openMesh;
  head.openMesh = std::make_unique<OpenMeshMesh>();
  OpenMeshMesh& mesh = *head.openMesh;
  std::vector<OpenMeshMesh::VertexHandle> vertices;
  for (size_t i = 0; i + 2 < head.positions.size(); i += 3) {
    vertices.push_back(mesh.add_vertex(
        OpenMeshMesh::Point(head.positions[i], head.positions[i + 1], head.positions[i + 2])));
  }
  for (size_t i = 0; i + 2 < head.triangles.size(); i += 3) {
    mesh.add_face(vertices[head.triangles[i]], vertices[head.triangles[i + 1]],
                  vertices[head.triangles[i + 2]]);
  }
  mesh.request_face_normals();
  mesh.update_face_normals();
  return mesh;
}

void BM_ProgMeshOpenMesh_Ours(benchmark::State& state) { BM_ProgMeshBuild_Ours(state); }

void BM_ProgMeshOpenMesh_Ref(benchmark::State& state) {
  using Decimater = OpenMesh::Decimater::DecimaterT<OpenMeshMesh>;
  Head& head = HeadFor(state.range(0), state.range(2));
  const int32_t target = TargetTriangles(state, head);
  const OpenMeshMesh& source = OpenMeshOf(head);
  OpenMeshMesh result;
  size_t collapses = 0;
  for (auto _ : state) {
    result = source;
    Decimater decimater(result);
    OpenMesh::Decimater::ModQuadricT<OpenMeshMesh>::Handle quadric;
    OpenMesh::Decimater::ModNormalFlippingT<OpenMeshMesh>::Handle flipping;
    OpenMesh::Decimater::ModProgMeshT<OpenMeshMesh>::Handle record;
    decimater.add(quadric);
    decimater.add(flipping);
    decimater.add(record);
    decimater.module(flipping).set_max_normal_deviation(45.0);
    decimater.initialize();
    collapses = decimater.decimate_to_faces(0, static_cast<size_t>(target));
    // While the decimater lives: its end releases the deletion flags.
    result.garbage_collection();
    benchmark::DoNotOptimize(collapses);
  }
  std::vector<float> positions;
  std::vector<uint32_t> triangles;
  for (const OpenMeshMesh::VertexHandle v : result.vertices()) {
    const OpenMeshMesh::Point& p = result.point(v);
    positions.insert(positions.end(), {p[0], p[1], p[2]});
  }
  for (const OpenMeshMesh::FaceHandle f : result.faces()) {
    OpenMeshMesh::HalfedgeHandle h = result.halfedge_handle(f);
    for (int corner = 0; corner < 3; ++corner) {
      triangles.push_back(static_cast<uint32_t>(result.to_vertex_handle(h).idx()));
      h = result.next_halfedge_handle(h);
    }
  }
  state.counters["collapses"] = static_cast<double>(collapses);
  state.counters["target_tris"] = target;
  Report(state, head, positions, triangles);
}

BENCHMARK(BM_ProgMeshOpenMesh_Ours)->Apply(Arguments);
BENCHMARK(BM_ProgMeshOpenMesh_Ref)->Apply(Arguments);

// The digests (qvzep_test::ProgressiveMeshDigest) of the builds the unit test
// finds too slow: the splits and base meshes every faster build must keep,
// bit for bit. A build whose digest differs fails the benchmark.
struct KnownDigest {
  Key key;
  uint64_t digest;
};
const KnownDigest kKnownDigests[] = {
    {{20000, 10, 100}, 0xD32A60600EBF432Full},
    {{20000, 10, 1}, 0x3A08089CAA9863CEull},
    {{60000, 10, 100}, 0xD4B9A563D5317283ull},
    {{60000, 0, 100}, 0x949C537365F156EAull},
    {{60000, 10, 1}, 0xDAA371E1C3FD376Dull},
    {{60000, 0, 1}, 0x9A2C90875033E9ABull},
};

void BM_ProgMeshDigest(benchmark::State& state) {
  Head& head = HeadFor(state.range(0), state.range(2));
  const int limit = MaxCollapses(head, state.range(1));
  uint64_t digest = 0;
  for (auto _ : state) {
    QVSG_SCENEGRAPH graph;
    int collapses = 0;
    const QVSG_PROGMESH* mesh = qvzep_test::BuildProgressiveMesh(graph, *head.mesh, limit, &collapses);
    digest = qvzep_test::ProgressiveMeshDigest(*mesh);
  }
  for (const KnownDigest& known : kKnownDigests) {
    if (known.key != KeyOf(state)) continue;
    if (known.digest != digest) {
      char text[80];
      std::snprintf(text, sizeof text, "digest %016llx instead of %016llx",
                    static_cast<unsigned long long>(digest),
                    static_cast<unsigned long long>(known.digest));
      state.SkipWithError(text);
    }
  }
}

void DigestArguments(benchmark::internal::Benchmark* b) {
  for (const KnownDigest& known : kKnownDigests) b->Args({known.key[0], known.key[1], known.key[2]});
  b->Unit(benchmark::kMillisecond);
  b->Iterations(1);
}

BENCHMARK(BM_ProgMeshDigest)->Apply(DigestArguments);

}  // namespace
