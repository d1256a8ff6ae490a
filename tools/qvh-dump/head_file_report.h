// What qvh-dump prints about a head file that has been read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class QVSG_SCENEGRAPH;

// The header (magic, version words, header record), the node tree from the
// root (class tag, name, id; leaves under their group, a shape's geometry
// under the shape) and one line per mesh of the pool with its counts.
void PrintHeadFileReport(std::FILE* out, const char* path, const std::vector<uint8_t>& file,
                         const QVSG_SCENEGRAPH& graph);

// The meaning of a read result, for the one-line reason of a failure.
const char* ReadCodeText(int code);
