#include "scenegraph/reserved_data.h"

// Progressive-mesh data (kind 1) joins here with its class; until then a
// mesh of kind 1 keeps the kind and stores an empty payload.
QVSG_RESERVED_DATA* CreateReservedData(int32_t /*kind*/) { return nullptr; }
