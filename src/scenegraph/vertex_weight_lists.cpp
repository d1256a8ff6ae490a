/*
 * Allocates the paired weight and vertex index arrays as one unit and writes them, entry by entry,
 * in the verbose form that ReadWeightList takes back in.
 */
#include "scenegraph/vertex_weight_lists.h"

#include "foundation/small_block_pool.h"

bool NewWeightArrays(int32_t n, float** weights, int32_t** vertices) {
  *weights = PoolNewArray<float>(static_cast<size_t>(n));
  *vertices = PoolNewArray<int32_t>(static_cast<size_t>(n));
  if (*weights != nullptr && *vertices != nullptr) return true;
  // One of the two may still have been allocated, so both are released and nulled; a caller never
  // holds half a pair.
  PoolDeleteArray(*weights);
  PoolDeleteArray(*vertices);
  *weights = nullptr;
  *vertices = nullptr;
  return false;
}

void WriteWeightList(QVSG_STREAM& stream, uint32_t listTag, uint32_t name, int32_t count,
                     const int32_t* vertices, const float* weights) {
  stream.newLine(0);
  stream.writeUInt(listTag);
  stream.writeUInt(name);
  stream.newLine(0);
  stream.writeInt(count);
  stream.newLine(0);
  int onLine = 0;
  for (int32_t k = 0; k < count; ++k) {
    stream.writeInt(vertices[k]);
    stream.writeFloat(weights[k]);
    if (++onLine == 11) {
      stream.newLine(0);
      onLine = 0;
    }
  }
}
