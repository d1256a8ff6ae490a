#include "scenegraph/triangle_mesh.h"

#include "scenegraph/core.h"

bool QVSG_TRIANGLEMESH::weightsConsistent() const { return true; }
bool QVSG_TRIANGLEMESH::copyWeights(const QVSG_TRIANGLEMESH*) { return true; }
int QVSG_TRIANGLEMESH::writeWeights(QVSG_STREAM&) { return kReadOk; }
int QVSG_TRIANGLEMESH::readWeights(QVSG_STREAM&) { return kReadOk; }
