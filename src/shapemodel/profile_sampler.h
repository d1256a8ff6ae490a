// Sampling of grey and colour profiles along a contour normal: the part of a
// search step that the model trainers share, so that training and search
// read the image the same way to the bit.
//
// Profile kinds: 0 grey values (R + G + B), 1 colour values (the three
// channel runs one after another), 2 grey derivative, 3 colour derivative.
#pragma once

#include <cstdint>

#include "foundation/bitmap.h"
#include "foundation/float_vector.h"

// Half length in samples of the sampled profile of a kind around its
// centre: (p - 1) / 2 for grey values, (p / 3 - 1) / 2 for colour values, one
// more for the derivative kinds (a derivative is two samples shorter).
// Computed in double, as the search prepares it. A kind outside 0..3 raises
// ZEP_ERR_INVALID_STATE.
float ProfileHalfLength(int32_t kind, int32_t length);

// The line of `count` positions from p - reach N to p + reach N (count =
// 2 reach + 1 positions one pixel apart when reach is whole), moved by
// shift T; the centre element is p + shift T exactly.
void BuildProfileLine(float px, float py, float nx, float ny, float tx, float ty, float reach,
                      int32_t count, int32_t shift, QVFloatVector& lineX, QVFloatVector& lineY);

// Channel sums (red, green, blue, each 0..255 a sample) over the band of
// parallel lines -bandHalfWidth..bandHalfWidth along (tx, ty). Positions are
// clamped into the image; bilinear sampling, or the nearest pixel (rounded)
// when bilinear is false. The outputs take the line's count.
void SampleColourSums(const QV_Bitmap& image, const QVFloatVector& lineX,
                      const QVFloatVector& lineY, float tx, float ty, int32_t bandHalfWidth,
                      bool bilinear, QVFloatVector& red, QVFloatVector& green,
                      QVFloatVector& blue);

// The profile of a kind from the channel sums: channels[0..2] receive the
// grey profile (kinds 0, 2: one channel) or the three channel profiles
// (kinds 1, 3); derivatives are two samples shorter (p[i + 2] - p[i]).
// Returns the channel count; a kind outside 0..3 raises ZEP_ERR_INVALID_STATE.
int32_t ProfileOfKind(int32_t kind, const QVFloatVector& red, const QVFloatVector& green,
                      const QVFloatVector& blue, QVFloatVector* channels[3]);

// out_i = p[i + 2] - p[i], count(p) - 2 elements.
void ProfileDerivative(const QVFloatVector& p, QVFloatVector& out);

// The normalised window of a profile matcher: windowLength samples from
// start of each channel, the channels one after another, divided by their
// mean (value kinds) or mean absolute value (derivative kinds) when that is
// at least 1e-3 in magnitude, else left as they are. out must hold
// channels x windowLength values.
void NormalisedWindow(int32_t kind, QVFloatVector* const channels[3], int32_t channelCount,
                      int32_t start, int32_t windowLength, float* out);

// The normalised model profile of one point, as a search at the point's true
// position sees it with no offset and no shift: the profile line through
// (px, py) along the normal (-ty, tx) with reach ProfileHalfLength, sampled,
// turned into the kind's profile and normalised. out receives `length`
// values (the channels one after another).
void SamplePointProfile(const QV_Bitmap& image, float px, float py, float tx, float ty,
                        int32_t kind, int32_t length, int32_t bandHalfWidth, bool bilinear,
                        float* out);
