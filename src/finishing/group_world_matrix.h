// World matrices of groups during a walk of the group tree. A walk keeps
// the world matrices of the groups it has entered on a matrix stack; a
// group's own world matrix is the top of that stack times the group's local
// transformation, or the local transformation alone for the first group of
// the walk (the root's own transformation counts).
#pragma once

class QVSG_GROUPINGTRANSFORM;
class QVSG_MATRIX4X4;
class QVSG_MATRIXSTACK;
class QVSG_SCENEGRAPH;
class QVSG_TRAVERSECALLBACK;

// world = top * local, or local when the stack is empty.
void ComputeGroupWorldMatrix(const QVSG_MATRIXSTACK& stack, const QVSG_GROUPINGTRANSFORM& group,
                             QVSG_MATRIX4X4& world);

// Pops the top matrix and deletes it; nothing on an empty stack.
void PopAndDelete(QVSG_MATRIXSTACK& stack);

// Walks the graph's root group with the callback (no progress tick); a graph
// without root is not walked.
void WalkFromRoot(QVSG_SCENEGRAPH& graph, QVSG_TRAVERSECALLBACK& callback);
