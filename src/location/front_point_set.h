// The named points of the front photo: the head set (89 points) and the
// feature set (101 points) of the guided analysis written under their
// "FUND" tags, and the eye colour measured along the right eye contour.
#pragma once

class QV_Bitmap;
class QVFloatVector;
class QVSG_FPCOORDS;

// Makes the set's collection "FUND" and writes the head set, the feature
// set (eye, mouth and nose contours and five jaw points) and the points
// derived from them, in photo pixels with z = 0 and w = 1. The vectors
// hold 89, 89, 101 and 101 values (else ZEP_ERR_SIZE_MISMATCH).
void WriteFrontPoints(const QVFloatVector& headX, const QVFloatVector& headY,
                      const QVFloatVector& featureX, const QVFloatVector& featureY,
                      QVSG_FPCOORDS& pointSet);

// The mean colour (R, G, B, 0 to 255) of 80 bilinear samples along the
// closed path "ER4 " -> "ER14" -> "ER10" -> "ER17" -> "ER4 " into
// colourRecord[12..14]. A path point that is not set reads as (0, 0).
void MeasureEyeColour(const QV_Bitmap& photo, float* colourRecord, const QVSG_FPCOORDS& pointSet);
