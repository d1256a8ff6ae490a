// A mesh curve: a small fixed record that the finishing stage keeps in step
// with the progressive meshes of a base mesh's reserved data. The two
// parameters and the two words are stored and copied only; the two counts
// are scaled by the finishing stage with its mesh's triangle count; the
// mesh index names the mesh the counts refer to (0: the progressive mesh
// whose base mesh holds the data, k: held mesh k - 1).
//
// Record (28 bytes): firstParam, secondParam (floats), value3, value4 (u32),
// firstCount, secondCount, meshIndex (int32).
#pragma once

#include <cstdint>

#include "scenegraph/stream.h"

struct QVSG_PMESH_CURVE {
  float firstParam = 0.0f;
  float secondParam = 0.0f;
  uint32_t value3 = 0;
  uint32_t value4 = 0;
  int32_t firstCount = 0;
  int32_t secondCount = 0;
  int32_t meshIndex = 0;

  void setFirstParam(float value) { firstParam = value; }
  float getFirstParam() const { return firstParam; }
  void setSecondParam(float value) { secondParam = value; }
  float getSecondParam() const { return secondParam; }
  void setFirstCount(int32_t value) { firstCount = value; }
  int32_t getFirstCount() const { return firstCount; }
  int32_t getSecondCount() const { return secondCount; }

  void write(QVSG_STREAM& stream) const {
    stream.writeFloat(firstParam).writeFloat(secondParam);
    stream.writeUInt(value3).writeUInt(value4);
    stream.writeInt(firstCount).writeInt(secondCount).writeInt(meshIndex);
  }
  void read(QVSG_STREAM& stream) {
    stream.readFloat(&firstParam).readFloat(&secondParam);
    stream.readUInt(&value3).readUInt(&value4);
    stream.readInt(&firstCount).readInt(&secondCount).readInt(&meshIndex);
  }
};
