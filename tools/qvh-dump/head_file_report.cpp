/*
 * Prints a report on a head file from two sources: the raw bytes give the size and magic, the
 * loaded scene graph gives everything else. NodeLine makes the text of a node for both the tree
 * and the mesh list. The tree is printed by a callback that the graph's traversal drives, while
 * the node count and the mesh list walk the pool, so they do not depend on what the root reaches.
 */
#include "head_file_report.h"

#include <string>

#include "scenegraph/bone_pose_set.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/grouping_transform.h"
#include "scenegraph/indexed_triangle_mesh.h"
#include "scenegraph/pmesh_reserved.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/shape.h"
#include "scenegraph/traverse_callback.h"
#include "scenegraph/triangle_mesh.h"

namespace {

std::string TagText(uint32_t tag) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
    text[i] = c >= 0x20 && c < 0x7F ? c : '?';
  }
  return text;
}

// "TRIM 'HEAD' 00261E27" and, for meshes, progressive meshes and point
// sets, their counts.
std::string NodeLine(const QVSG_NODE& node) {
  char line[160];
  std::snprintf(line, sizeof(line), "%s '%s' %08X", TagText(node.getType()).c_str(),
                TagText(node.getName()).c_str(), node.getId());
  // Copied out here because `line` is reused for the counts below.
  std::string text = line;
  // The type tag is the only check before each static_cast, so a branch must cast to the very
  // class whose kTag it compared. Types without a branch get the first part alone.
  if (node.getType() == QVSG_TRIANGLEMESH::kTag) {
    const auto& mesh = static_cast<const QVSG_TRIANGLEMESH&>(node);
    std::snprintf(line, sizeof(line), ": %d vertices, %d wedges, %d triangles",
                  mesh.vertices.getNumVertices(), mesh.wedges.getNumWedges(),
                  mesh.triangles.getNumTriangles());
    text += line;
  } else if (node.getType() == QVSG_PROGMESH::kTag) {
    const auto& mesh = static_cast<const QVSG_PROGMESH&>(node);
    const QVSG_PMESH_RESERVED* reserved = mesh.getReservedData();
    // A progressive mesh may have no reserved data; it then counts as 0 meshes.
    std::snprintf(line, sizeof(line), ": %d splits, %d reserved meshes", mesh.getSplits().getCount(),
                  reserved != nullptr ? reserved->getNumMeshes() : 0);
    text += line;
  } else if (node.getType() == QVSG_FPCOORDS::kTag) {
    const auto& set = static_cast<const QVSG_FPCOORDS&>(node);
    std::snprintf(line, sizeof(line), ": '%s', %d points set", TagText(set.getCollectionType()).c_str(),
                  set.countSetPoints());
    text += line;
  } else if (node.getType() == QVSG_ITRIMESH::kTag) {
    const auto& mesh = static_cast<const QVSG_ITRIMESH&>(node);
    std::snprintf(line, sizeof(line), ": %d triangles (indexed)", mesh.getNumTriangles());
    text += line;
  }
  return text;
}

// Keeps the nesting level in depth_: raised at the end of preTraverse, lowered in postTraverse.
// The indentation holds only if the traversal pairs the two calls for each group, and a printer
// starts at level 0, so use a new one per tree.
class TreePrinter : public QVSG_TRAVERSECALLBACK {
 public:
  explicit TreePrinter(std::FILE* out) : out_(out) {}
  bool preTraverse(QVSG_GROUPINGTRANSFORM* group) override {
    print(*group, depth_);
    // Leaves are printed here by hand, before depth_ rises, and therefore at depth_ + 1, the same
    // indentation as groups nested directly in this one.
    for (int32_t i = 0; i < group->getNumLeaves(); ++i) {
      const QVSG_NODE* leaf = group->getLeaf(i);
      // A leaf slot can be empty.
      if (leaf == nullptr) continue;
      print(*leaf, depth_ + 1);
      if (leaf->getType() == QVSG_SHAPE::kTag) {
        const auto* shape = static_cast<const QVSG_SHAPE*>(leaf);
        // Geometry and appearance hang on the shape rather than on the group, so they go one level
        // below it; either may be absent.
        if (shape->getGeometry() != nullptr) print(*shape->getGeometry(), depth_ + 2);
        if (shape->getAppearance() != nullptr) print(*shape->getAppearance(), depth_ + 2);
      }
    }
    ++depth_;
    return false;
  }
  void postTraverse(QVSG_GROUPINGTRANSFORM*) override { --depth_; }

 private:
  void print(const QVSG_NODE& node, int depth) {
    // The empty string padded to a width makes the indentation: 2 spaces at depth 0, 6 at depth 2.
    std::fprintf(out_, "%*s%s\n", 2 * depth + 2, "", NodeLine(node).c_str());
  }
  std::FILE* out_;
  int depth_ = 0;
};

// Judges by the first four bytes of the file, not by the graph. Fewer than four bytes or an
// unknown magic give "?".
const char* MagicText(const std::vector<uint8_t>& file) {
  if (file.size() < 4) return "?";
  const std::string magic(file.begin(), file.begin() + 4);
  if (magic == "QUCB") return "compact, compressed";
  if (magic == "QUGB") return "compact, plain";
  if (magic == "QUGI") return "verbose, plain";
  if (magic == "QUCI") return "verbose, compressed";
  return "?";
}

}  // namespace

// Codes without a case of their own, such as 5, give the general text. The results are string
// literals, so the caller frees nothing.
const char* ReadCodeText(int code) {
  switch (code) {
    case 3: return "not a head file, or damaged data";
    case 4: return "a stored reference names no node of the right class";
    case 6: return "damaged header";
    case 7: return "a compressed block does not unpack";
    case 8: return "out of memory";
    default: return "unreadable";
  }
}

void PrintHeadFileReport(std::FILE* out, const char* path, const std::vector<uint8_t>& file,
                         const QVSG_SCENEGRAPH& graph) {
  std::fprintf(out, "file: %s (%zu bytes)\n", path, file.size());
  uint32_t magic = 0;
  for (size_t i = 0; i < 4 && i < file.size(); ++i) magic |= static_cast<uint32_t>(file[i]) << (8 * i);
  std::fprintf(out, "magic: %s (%s)\n", TagText(magic).c_str(), MagicText(file));
  const uint32_t* v = graph.getVersion();
  std::fprintf(out, "version: %u %u %u %u %u %u %u %u\n", v[0], v[1], v[2], v[3], v[4], v[5], v[6],
               v[7]);
  const QVSG_QVHHEADER_v1& header = graph.getHeader();
  const QVSG_TIME& t = header.created;
  // Month and day are stored counting from 0, so a stored 0 and 0 print as 01-01; the year is
  // printed as stored.
  std::fprintf(out, "created: %04d-%02d-%02d %02d:%02d:%02d UTC\n", t.year, t.month + 1, t.day + 1,
               t.hour, t.minute, t.second);
  std::fprintf(out, "header words: %u %u %u %u %u %u\n", header.word0, header.word1, header.word2,
               header.word3, header.word4, header.word5);
  const QVSG_NODEPOOL& pool = graph.getNodePool();
  int32_t nodes = 0;
  // getCount() counts slots, and a slot may be empty, so only the filled ones are added up.
  for (int32_t i = 0; i < pool.getCount(); ++i) nodes += pool.getNode(i) != nullptr ? 1 : 0;
  std::fprintf(out, "nodes: %d\n", nodes);
  std::fprintf(out, "tree:\n");
  if (graph.getRoot() == nullptr) {
    std::fprintf(out, "  (no root)\n");
  } else {
    TreePrinter printer(out);
    graph.getRoot()->traverse(&printer);
  }
  std::fprintf(out, "meshes:\n");
  for (int32_t i = 0; i < pool.getCount(); ++i) {
    const QVSG_NODE* node = pool.getNode(i);
    if (node == nullptr) continue;
    // Progressive meshes are left out of this list; their counts appear in the tree.
    if (node->getType() == QVSG_TRIANGLEMESH::kTag || node->getType() == QVSG_ITRIMESH::kTag) {
      std::fprintf(out, "  %s\n", NodeLine(*node).c_str());
    }
    // The layer count and the two flags are read from this class only, so an indexed mesh gets no
    // second line.
    if (node->getType() == QVSG_TRIANGLEMESH::kTag) {
      const auto& mesh = static_cast<const QVSG_TRIANGLEMESH&>(*node);
      std::fprintf(out, "    %d uv layers%s%s\n", mesh.uvLayers, mesh.hasNormals ? ", normals" : "",
                   mesh.hasRefTexCoords ? ", reference uv" : "");
    }
  }
  const QVSG_BONEPOSE_SET& poses = graph.getPoseSet();
  std::fprintf(out, "poses: %d\n", poses.getNumPoses());
  for (int32_t p = 0; p < poses.getNumPoses(); ++p) {
    std::fprintf(out, "  '%s':", TagText(poses.getPoseName(p)).c_str());
    // Targets belong to the whole set, not to a pose, so each pose line repeats the same target
    // names.
    for (int32_t t = 0; t < poses.getNumTargets(); ++t) {
      std::fprintf(out, " '%s'", TagText(poses.getTargetName(t)).c_str());
    }
    std::fprintf(out, "\n");
  }
}
