#include "scenegraph/pmesh_reserved.h"
#include "scenegraph/reserved_data.h"

// Kind 1 is the only kind with an object: progressive-mesh data.
QVSG_RESERVED_DATA* CreateReservedData(int32_t kind) {
  if (kind == 1) return new QVSG_PMESH_RESERVED;
  return nullptr;
}
