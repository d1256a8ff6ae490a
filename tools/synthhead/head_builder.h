// A synthetic head ready to render: the skin mesh ("henw") with its texture
// in the cylinder layout, the hair ("hgr1", when the person has hair) with
// its own texture, optionally the eyeballs ("eylw", "eyrw"), and every point
// of the "FUND" collection at its place on the skin mesh.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "synthhead/head_surface.h"
#include "synthhead/person.h"
#include "synthhead/synth_types.h"

namespace synth {

struct NamedPoint {
  std::string id;      // without trailing blanks
  double theta = 0;    // canonical direction
  double phi = 0;
  Vec3 position;       // on the skin mesh (not only near it)
  Vec3 normal;         // of the surface there
};

struct HeadOptions {
  int textureSize = 1024;  // the skin map (square; 512 or more)
  int segments = 256;      // around
  int rings = 144;         // from the top to the neck
  int neckRings = 10;      // rings of neck below the head's last ring (0: none)
  bool shoulders = true;   // the top of the body in the person's clothing
  bool eyeballs = false;   // the eyes behind the painted lids (templates)
};

struct SynthHead {
  Person person;
  std::vector<RenderMesh> meshes;
  std::vector<NamedPoint> points;  // FUND collection order
  std::shared_ptr<Image> skinTexture;
  std::shared_ptr<Image> hairTexture;  // null without hair

  const NamedPoint* Find(const std::string& id) const;
};

SynthHead BuildHead(const Person& person, const HeadOptions& options = HeadOptions());

// The canonical directions of all points of the "FUND" collection, in the
// collection's order: the right and middle points as given, the left ones
// mirrored.
const std::vector<NamedPoint>& FundDirections();

// The jaw line at phi: the theta below which the neck lies in the jaw's
// shadow (the skin is painted darker there). It passes "FB  ", "JW22" and
// "JW23".
double JawLine(double phi);

// The lowest theta the hair of a style covers at phi (0 without hair).
double HairBottom(const Person& person, double phi);

// How far the hair of the person's style stands off the head at theta.
double HairLift(const Person& person, double theta);

// The skin colour of the person at canonical (theta, phi), without the fine
// noise of the texture; with scalp, the scalp under the hair is painted in
// the hair's colour.
Rgb SkinPaint(const Person& person, double theta, double phi, bool scalp = true);

// The grid mesh of the head surface: rings + neckRings + 1 rows of
// segments + 1 vertices (the last column repeats the first at the seam
// behind the head) with u = CylinderU(phi) and v = CylinderV(theta); the
// neck rings continue below kNeckTheta in steps of the same angle.
RenderMesh SurfaceGrid(const HeadSurface& surface, int segments, int rings, int neckRings);
// The triangles of a grid of rows x segments cells over (rows + 1) x
// (segments + 1) vertices, row by row, outward for a surface whose rows run
// down and columns toward +phi; with poleAtTop, row 0's vertices are one
// point and its cells one triangle each.
void GridTriangles(RenderMesh& mesh, int segments, int rows, bool poleAtTop);
// The point of that grid mesh at canonical (theta, phi), interpolated in
// the triangle that holds it.
Vec3 PointOnGrid(const RenderMesh& grid, int segments, int rings, double theta, double phi);

}  // namespace synth
