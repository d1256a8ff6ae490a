// The geometry that every placement frame of the engine shares: an anchor
// pair A, B fixes a frame in which A lies at the centre and B straight below
// it at a given distance, so that the frame is upright with respect to the
// line from A to B.
#pragma once

#include <cstdint>

struct AnchorFrame {
  float ax;
  float ay;
  float cosine;  // cos phi, phi = -atan2(bx - ax, by - ay)
  float sine;    // sin phi
  float scale;   // frame pixels per photo pixel
  float angle;   // phi
};

// The detail frame of a working-frame pair G, H: centred on their midpoint,
// turned by alpha = atan2(G.y - H.y, G.x - H.x), G - H scaled to a distance.
struct DetailFrame {
  float mx;
  float my;
  float cosine;
  float sine;
  float angle;
  float length;  // |G - H|
  float scale;   // distance / length
};
DetailFrame MakeDetailFrame(float ex, float ey, float gx, float gy, float distance);

// distance / |B - A| as scale. Coincident anchors (or anchors that are not
// finite) raise ZEP_ERR_DEGENERATE.
AnchorFrame MakeAnchorFrame(float ax, float ay, float bx, float by, float distance);

// Photo point (x, y) to the frame around centre c, and back.
void ToAnchorFrame(const AnchorFrame& f, float scaleX, float scaleY, float centre, float x, float y,
                   float* outX, float* outY);
void FromAnchorFrame(const AnchorFrame& f, float inverseX, float inverseY, float centre, float x,
                     float y, float* outX, float* outY);

// Derived sizes of a patch side: anchor distance side x 0.36, face width
// side x 0.57 (products in double, rounded to float), centre side / 2 - 0.5.
float AnchorDistance(int32_t side);
float FaceWidth(int32_t side);
float FrameCentre(int32_t side);
