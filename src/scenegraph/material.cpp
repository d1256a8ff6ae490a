/*
 * Saves, restores and copies a material. write and read each walk a table of tag and array pairs,
 * and the order of its rows is the order in the record, so the two tables must change together.
 * read stores straight into the fields as it goes, so after an error code the material can hold
 * new values beside old ones.
 */
#include "scenegraph/material.h"

#include <cstring>

QVSG_MATERIAL::QVSG_MATERIAL() { type = kTag; }

int QVSG_MATERIAL::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeNodeHeader(stream);
  const struct {
    uint32_t tag;
    const float* colour;
  } colours[] = {{MakeTag("DIFF"), diffuse},
                 {MakeTag("EMIS"), emissive},
                 {MakeTag("SPEC"), specular},
                 {MakeTag("AMBT"), ambient}};
  for (const auto& part : colours) {
    stream.newLine(0);
    stream.writeUInt(part.tag);
    for (int k = 0; k < 4; ++k) stream.writeFloat(part.colour[k]);
  }
  stream.newLine(0);
  stream.writeUInt(MakeTag("SHIN"));
  stream.writeFloat(shininess);
  stream.newLine(0);
  stream.writeUInt(MakeTag("DSID"));
  // The cast keeps the bits: a flag of 200 goes out as -56 and the cast in read turns it back into
  // 200.
  stream.writeChar(static_cast<int8_t>(dsid));
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_MATERIAL::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  const int code = readNodeHeader(stream);
  if (code != kReadOk) return code;
  const struct {
    uint32_t tag;
    float* colour;
  } colours[] = {{MakeTag("DIFF"), diffuse},
                 {MakeTag("EMIS"), emissive},
                 {MakeTag("SPEC"), specular},
                 {MakeTag("AMBT"), ambient}};
  uint32_t tag = 0;
  for (const auto& part : colours) {
    stream.readUInt(&tag);
    if (tag != part.tag) return kReadUnexpectedTag;
    for (int k = 0; k < 4; ++k) stream.readFloat(&part.colour[k]);
  }
  stream.readUInt(&tag);
  if (tag != MakeTag("SHIN")) return kReadUnexpectedTag;
  stream.readFloat(&shininess);
  // Up to here every part is required, so a failure is reported before the optional flag is looked
  // for.
  if (stream.hasFailed()) return kReadUnexpectedTag;
  // The flag is optional: a record that ends here (or whose next tag is not
  // the flag's) leaves it as it is.
  if (stream.readBytesLeftBound() >= 4) {
    stream.readUInt(&tag);
    if (tag == MakeTag("DSID")) {
      // Read into a local, so that a failed read does not overwrite dsid.
      int8_t flag = 0;
      stream.readChar(&flag);
      if (!stream.hasFailed()) dsid = static_cast<uint8_t>(flag);
    } else if (!stream.stepBack()) {
      return kReadStepBackFailed;
    }
  }
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

void QVSG_MATERIAL::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  const auto* other = dynamic_cast<const QVSG_MATERIAL*>(source);
  // The cast yields null for a null source or another class of node, which then gives its node
  // part only.
  if (other == nullptr || other == this) return;
  std::memcpy(diffuse, other->diffuse, sizeof diffuse);
  std::memcpy(ambient, other->ambient, sizeof ambient);
  std::memcpy(specular, other->specular, sizeof specular);
  std::memcpy(emissive, other->emissive, sizeof emissive);
  shininess = other->shininess;
  dsid = other->dsid;
}
