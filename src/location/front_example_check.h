// The example check of the guided front analysis: the full face shape is
// compared with the outlines of the front example set and corrected toward
// the best one when it fits none well enough.
#pragma once

class QV_Bitmap;
class QVFloatVector;

// featureX/Y (101) and headX/Y (89) in photo pixels are joined, checked
// against the example set at `path` ("90006") and split again. An example
// set without examples or with outlines of fewer than 100 x 2 values is
// refused with ZEP_ERR_MODEL_HEADER.
void SearchWithModelFile(QVFloatVector& featureX, QVFloatVector& featureY, QVFloatVector& headX,
                         QVFloatVector& headY, const QV_Bitmap& photo, const char* path);
