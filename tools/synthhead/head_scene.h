// What the renderer draws and what the truth reports: the meshes of a head
// in world coordinates and its named point sets. A scene comes from a QVH
// head file (a template or a job's output, every shape under the root with
// its group transformations, progressive meshes at full detail, pixel
// textures) or from a synthetic head.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synthhead/head_builder.h"
#include "synthhead/synth_types.h"

namespace synth {

struct PointSet {
  std::string name;        // the "FPCO" leaf's name ("MOFP", "SFPH", ...)
  std::string collection;  // its collection ("FUND", "SPC0", ...)
  std::vector<NamedPoint> points;  // the set points, world coordinates
};

struct HeadScene {
  std::vector<RenderMesh> meshes;
  std::vector<PointSet> pointSets;

  const PointSet* FindSet(const std::string& name) const;
};

// Reads a head file through the library's file layer (which shows a
// scrambled data file as its plain content). False with a message when it
// cannot be read.
bool ReadHeadFileBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);

// The scene of a head file's bytes. False with a message for a file the
// scene graph refuses or that holds a mesh whose indices leave its arrays.
bool LoadHeadScene(const std::vector<uint8_t>& bytes, HeadScene* scene, std::string* error);

// The scene of a synthetic head: its meshes and its points as "MOFP".
HeadScene SceneOfHead(const SynthHead& head);

}  // namespace synth

namespace synth {

// Small flat discs of `radius` cm lying on the surface at the named points
// of "MOFP" (each lifted `lift` cm along the point's normal, unlit, in its
// own colour, drawn over surfaces up to `radius` cm nearer the camera),
// appended to the scene as meshes named "mk:<id>". Points
// without a normal take the direction from the head's centre. False when a
// name is not in "MOFP".
bool AddPointMarkers(HeadScene* scene, const std::vector<std::string>& ids, double radius, double lift,
                     std::string* error);

}  // namespace synth
