/*
 * Deletes chains of keys and copies or blends scalar values.
 */
#include "scenegraph/animation_key.h"

QVSG_ANIMATIONKEY::~QVSG_ANIMATIONKEY() {
  QVSG_ANIMATIONKEY* key = next;
  next = nullptr;
  while (key != nullptr) {
    QVSG_ANIMATIONKEY* following = key->next;
    // Unlinking the key first means its own destructor finds no followers, so the nesting stays
    // one level deep.
    key->next = nullptr;
    delete key;
    key = following;
  }
}

void QVSG_SCALARANIMATIONKEY::copyValue(const QVSG_ANIMATIONKEY& other) {
  const auto* scalar = dynamic_cast<const QVSG_SCALARANIMATIONKEY*>(&other);
  if (scalar != nullptr) value = scalar->value;
}

void QVSG_SCALARANIMATIONKEY::interpolate(float t, const QVSG_ANIMATIONKEY& a,
                                          const QVSG_ANIMATIONKEY& b) {
  const auto* sa = dynamic_cast<const QVSG_SCALARANIMATIONKEY*>(&a);
  const auto* sb = dynamic_cast<const QVSG_SCALARANIMATIONKEY*>(&b);
  if (sa == nullptr || sb == nullptr) return;
  const double td = t;
  // With t = 0.25, a = 8 and b = 4 the value is 0.75 * 4 + 0.25 * 8 = 5.
  value = static_cast<float>((1.0 - td) * sb->value + td * sa->value);
}
