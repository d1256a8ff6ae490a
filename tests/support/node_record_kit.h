// The helpers the record tests of single node classes use together: making
// nodes in a graph and reading one record as the pool reader does
// (scene_nodes.h), expected record bytes (record_bytes.h) and a round-trip
// stream buffer (stream_buffer.h).
//
//   #include "support/node_record_kit.h"
//   using namespace qvzep_test;
#pragma once

#include "support/record_bytes.h"
#include "support/scene_nodes.h"
#include "support/stream_buffer.h"
