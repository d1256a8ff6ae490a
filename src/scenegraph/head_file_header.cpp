/*
 * Stores and loads the header record as the time record followed by six u32 words; write and read
 * must keep the same order, since the words carry no tags.
 */
#include "scenegraph/head_file_header.h"
#include <initializer_list>

int QVSG_QVHHEADER_v1::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  created.write(stream);
  stream.writeUInt(word0).newLine(0);
  stream.writeUInt(word1).newLine(0);
  stream.writeUInt(word2).writeUInt(word3).writeUInt(word4).writeUInt(word5).newLine(0);
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_QVHHEADER_v1::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  created.read(stream);
  for (uint32_t* word : {&word0, &word1, &word2, &word3, &word4, &word5}) stream.readUInt(word);
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}
