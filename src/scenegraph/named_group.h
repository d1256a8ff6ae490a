// Looking up a grouping transform of a scene graph by its name.
#pragma once

#include <cstdint>

class QVSG_GROUPINGTRANSFORM;
class QVSG_SCENEGRAPH;

// The group named `name` in the graph's node pool, or null.
QVSG_GROUPINGTRANSFORM* FindGroup(const QVSG_SCENEGRAPH& graph, uint32_t name);
