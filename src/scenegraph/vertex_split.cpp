/*
 * Holds the arithmetic of a vertex split: differences between vertex or wedge records, their use
 * on a base record, and the decoding of the seam code. setDifference makes a delta; applyTo adds
 * it to a base and removeFrom takes it away, both through Combine with a sign of 1 or -1. Code and
 * offset together answer two separate questions: which corners carry a delta, and which need a new
 * wedge. The delta array has to be sized with setNumWedgeDeltas before wedge deltas are stored.
 */
#include "scenegraph/vertex_split.h"

namespace {

// Adds or subtracts each byte on its own, so no carry reaches the neighbouring bone. The mask
// wraps the sum modulo 256: 250 plus 10 gives 4, and 4 minus 10 gives 250 again.
uint32_t AddBytes(uint32_t a, const int8_t d[4], int sign) {
  uint32_t out = 0;
  for (int j = 0; j < 4; ++j) {
    const uint32_t byte = (a >> (8 * j)) & 0xFFu;
    const uint32_t sum = (byte + static_cast<uint32_t>(sign * d[j])) & 0xFFu;
    out |= sum << (8 * j);
  }
  return out;
}

QVSG_VERTEX* Combine(const QVSG_SVERTEX_DELTA& d, QVSG_VERTEX* out, const QVSG_VERTEX& base,
                     int sign) {
  const QVSG_VERTEX b = base;  // out may be base
  *out = QVSG_VERTEX();
  const float f = static_cast<float>(sign);
  out->x = b.x + f * d.dx;
  out->y = b.y + f * d.dy;
  out->z = b.z + f * d.dz;
  out->bones = AddBytes(b.bones, d.bones, sign);
  // Weights are neither clamped nor normalised here. Adding and then removing a delta restores the
  // bone bytes exactly, while the float fields may differ by rounding.
  for (int j = 0; j < 4; ++j) out->weights[j] = b.weights[j] + f * d.weights[j];
  return out;
}

QVSG_WEDGE* Combine(const QVSG_SWEDGE_DELTA& d, QVSG_WEDGE* out, const QVSG_WEDGE& base,
                    int sign) {
  const QVSG_WEDGE b = base;
  const float f = static_cast<float>(sign);
  // A wedge delta names no vertex, so the result belongs to none until the caller sets one.
  out->vertex = -1;
  out->nx = b.nx + f * d.nx;
  out->ny = b.ny + f * d.ny;
  out->nz = b.nz + f * d.nz;
  out->uv[0].u = b.uv[0].u + f * d.u;
  out->uv[0].v = b.uv[0].v + f * d.v;
  for (int layer = 1; layer < QVSG_WEDGE::kMaxLayers; ++layer) out->uv[layer] = QVSG_TEXCOORD();
  out->refU = b.refU + f * d.refU;
  out->refV = b.refV + f * d.refV;
  return out;
}

}  // namespace

void QVSG_SVERTEX_DELTA::write(QVSG_STREAM& stream) const {
  stream.newLine(0);
  stream.writeFloat(dx).writeFloat(dy).writeFloat(dz);
  for (int j = 0; j < 4; ++j) {
    stream.newLine(0);
    stream.writeChar(bones[j]).writeFloat(weights[j]);
  }
}

void QVSG_SVERTEX_DELTA::read(QVSG_STREAM& stream) {
  stream.readFloat(&dx).readFloat(&dy).readFloat(&dz);
  for (int j = 0; j < 4; ++j) stream.readChar(&bones[j]).readFloat(&weights[j]);
}

void QVSG_SVERTEX_DELTA::setDifference(const QVSG_VERTEX& a, const QVSG_VERTEX& b) {
  dx = a.x - b.x;
  dy = a.y - b.y;
  dz = a.z - b.z;
  for (int j = 0; j < 4; ++j) {
    // The difference is wrapped into a signed byte, which AddBytes undoes: for a = 3 and b = 250,
    // -247 is stored as 9, and 250 + 9 wraps back to 3.
    bones[j] = static_cast<int8_t>(static_cast<uint8_t>(a.getBone(j) - b.getBone(j)));
    weights[j] = a.weights[j] - b.weights[j];
  }
}

QVSG_VERTEX* QVSG_SVERTEX_DELTA::applyTo(QVSG_VERTEX* out, const QVSG_VERTEX& base) const {
  return Combine(*this, out, base, 1);
}

QVSG_VERTEX* QVSG_SVERTEX_DELTA::removeFrom(QVSG_VERTEX* out, const QVSG_VERTEX& base) const {
  return Combine(*this, out, base, -1);
}

void QVSG_SWEDGE_DELTA::setDifference(const QVSG_WEDGE& a, const QVSG_WEDGE& b) {
  nx = a.nx - b.nx;
  ny = a.ny - b.ny;
  nz = a.nz - b.nz;
  u = a.uv[0].u - b.uv[0].u;
  v = a.uv[0].v - b.uv[0].v;
  refU = a.refU - b.refU;
  refV = a.refV - b.refV;
}

QVSG_WEDGE* QVSG_SWEDGE_DELTA::applyTo(QVSG_WEDGE* out, const QVSG_WEDGE& base) const {
  return Combine(*this, out, base, 1);
}

QVSG_WEDGE* QVSG_SWEDGE_DELTA::removeFrom(QVSG_WEDGE* out, const QVSG_WEDGE& base) const {
  return Combine(*this, out, base, -1);
}

QVSG_VSPLIT::~QVSG_VSPLIT() { DeleteMeshElements(wedgeDeltas); }

// The corners at L and R need both of their bits, as they carry a delta when they match neither
// neighbouring face. A delta does not imply a new wedge: code 0x008 with offset 2 has slots 1, 2
// and 4, yet CountNewWedges returns 1.
bool QVSG_VSPLIT::HasWedgeSlot(uint16_t code, int16_t offset, int slot) {
  switch (slot) {
    case 0: return (code & 0x003) == 0x003;
    case 1:
    case 2: return true;
    case 3: return offset > 0 && (code & 0x060) == 0x060;
    case 4: return offset > 0 && (code & 0x008) != 0;
    case 5: return offset > 0 && (code & 0x100) != 0;
    default: return false;
  }
}

int QVSG_VSPLIT::CountWedgeDeltas(uint16_t code, int16_t offset) {
  int n = 0;
  for (int slot = 0; slot < kNumSlots; ++slot) n += HasWedgeSlot(code, offset, slot) ? 1 : 0;
  return n;
}

void QVSG_VSPLIT::DecodeSeamCode(uint16_t code, bool twoFaces, const int32_t w[8],
                                 QVSG_SEAMCORNERS* out) {
  using K = QVSG_SEAMCORNERS;
  auto existing = [&](int corner, int32_t wedge) {
    out->kind[corner] = K::kExisting;
    out->value[corner] = wedge;
  };
  auto fresh = [&](int corner) {
    out->kind[corner] = K::kNew;
    out->value[corner] = -1;
  };
  auto same = [&](int corner, int as) {
    out->kind[corner] = K::kSameAs;
    out->value[corner] = as;
  };
  // Clearing the corners first is what leaves 3 to 5 at kNone when a one-face split returns early.
  for (int corner = 0; corner < 6; ++corner) {
    out->kind[corner] = K::kNone;
    out->value[corner] = -1;
  }
  const bool b001 = (code & 0x001) != 0, b002 = (code & 0x002) != 0;
  const bool b004 = (code & 0x004) != 0, b008 = (code & 0x008) != 0, b010 = (code & 0x010) != 0;
  const bool b020 = (code & 0x020) != 0, b040 = (code & 0x040) != 0;
  const bool b080 = (code & 0x080) != 0, b100 = (code & 0x100) != 0, b200 = (code & 0x200) != 0;
  // O0: F1 at L.
  if (b001 && b002) {
    fresh(0);
  } else {
    // A set bit 0x001 means F1 differs from UL at L, so the wedge must be FL's; otherwise UL's is
    // shared.
    existing(0, b001 ? w[4] : w[0]);
  }
  fresh(2);  // F1 at N
  if (!twoFaces) {
    // With UL missing there is no w[1] to share, so FL's wedge at K is taken even if bit 0x004 is
    // clear.
    existing(1, b004 || w[1] == -1 ? w[5] : w[1]);
    return;
  }
  // O3: F2 at R.
  if (b020 && b040) {
    fresh(3);
  } else {
    existing(3, b020 ? w[7] : w[3]);
  }
  if (b100) {
    fresh(5);
  } else {
    same(5, 2);
  }
  const bool noneAtN = !b080 && !b100 && !b200;
  // Packs the three bits at K into a number from 0 to 7 in the order of the case labels: code
  // 0x00C sets the first two and gives 6.
  const int kSide = (b004 ? 4 : 0) | (b008 ? 2 : 0) | (b010 ? 1 : 0);
  switch (kSide) {
    case 0:  // 0 0 0
    case 1:  // 0 0 1
      existing(1, w[1]);
      existing(4, w[1]);
      break;
    case 4:  // 1 0 0
      existing(1, w[2]);
      existing(4, w[2]);
      break;
    case 2:  // 0 1 0
      existing(1, w[1]);
      existing(4, w[2]);
      break;
    case 6:  // 1 1 0
      // F1 matches neither UL nor F2 at K here. Code 0x10C lets it keep FL's old wedge w[5], while
      // 0x00C, with no bit set at N, makes a new one.
      if (!b080 && (b100 || b200)) {
        existing(1, w[5]);
      } else {
        fresh(1);
      }
      existing(4, w[2]);
      break;
    case 5:  // 1 0 1: one wedge for both corners
      // The shared wedge is FL's if F1 and FL agree at N, else FR's if F2 and FR agree there, else
      // a new one.
      if (!b080) {
        existing(1, w[5]);
      } else if (!b200) {
        existing(1, w[6]);
      } else {
        fresh(1);
      }
      same(4, 1);
      break;
    case 3:  // 0 1 1
      existing(1, noneAtN ? w[5] : w[1]);
      if (noneAtN || b200) {
        fresh(4);
      } else {
        existing(4, w[6]);
      }
      break;
    default:  // 1 1 1
      if (!b080) {
        existing(1, w[5]);
      } else {
        fresh(1);
      }
      // With no bit set at N, FL and FR agree there, so F1 takes w[5] and F2, which must differ
      // from F1 at K, gets a new wedge.
      if (!b200 && (b080 || b100)) {
        existing(4, w[6]);
      } else {
        fresh(4);
      }
      break;
  }
}

int QVSG_VSPLIT::CountNewWedges(uint16_t code, int16_t offset) {
  // Dummy wedges are enough, because their values affect which existing wedge is chosen but not
  // the kind of a corner.
  const int32_t anyWedges[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  QVSG_SEAMCORNERS corners;
  DecodeSeamCode(code, offset > 0, anyWedges, &corners);
  int n = 0;
  for (int corner = 0; corner < 6; ++corner) n += corners.kind[corner] == QVSG_SEAMCORNERS::kNew;
  return n;
}

bool QVSG_VSPLIT::setNumWedgeDeltas(int n) {
  DeleteMeshElements(wedgeDeltas);
  wedgeDeltas = nullptr;
  numWedgeDeltas = 0;
  // Zero is a success without an array and a negative n a failure; the old deltas are gone in both
  // cases.
  if (n <= 0) return n == 0;
  wedgeDeltas = NewMeshElements<QVSG_SWEDGE_DELTA>(n);
  if (wedgeDeltas == nullptr) return false;
  numWedgeDeltas = n;
  return true;
}

// The source must be another split, since resizing releases this object's deltas before the copy
// loop runs. On false the plain fields and vertex deltas are already copied and no wedge deltas
// remain.
bool QVSG_VSPLIT::copyFrom(const QVSG_VSPLIT& split) {
  face = split.face;
  offset = split.offset;
  code = split.code;
  corner = split.corner;
  removedVertex = split.removedVertex;
  wingVertex = split.wingVertex;
  vertexDeltas[0] = split.vertexDeltas[0];
  vertexDeltas[1] = split.vertexDeltas[1];
  if (!setNumWedgeDeltas(split.numWedgeDeltas)) return false;
  for (int k = 0; k < numWedgeDeltas; ++k) wedgeDeltas[k] = split.wedgeDeltas[k];
  return true;
}
