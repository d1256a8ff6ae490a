/*
 * Keeps a curve's keys as an owned linked list and moves curves to and from a stream. The base
 * class handles the header and the list, and the scalar curve adds its keys to the record. Both
 * writing and reading go through the shared header methods first, and keys that are read enter the
 * list through addKey, just like keys added by a caller.
 */
#include "scenegraph/animation_curve.h"

QVSG_ANIMATIONCURVE::~QVSG_ANIMATIONCURVE() { clearKeys(); }

// Deleting the first key deletes the rest through its destructor. Both pointers are reset, since a
// stale last would make addKey write into a freed key.
void QVSG_ANIMATIONCURVE::clearKeys() {
  delete keys;
  keys = last = nullptr;
}

// The key may bring a chain of followers, which is taken over whole, though only the first key's
// type is tested. It must not be in the list already, as linking it again would close a loop.
void QVSG_ANIMATIONCURVE::addKey(QVSG_ANIMATIONKEY* key) {
  if (key == nullptr || key->getType() != getType()) return;
  // The list's end is remembered, so that reading n keys costs n steps.
  if (last == nullptr) {
    last = keys;
    while (last != nullptr && last->next != nullptr) last = last->next;
  }
  if (last == nullptr) {
    keys = key;
  } else {
    last->next = key;
  }
  last = key;
  while (last->next != nullptr) last = last->next;
}

void QVSG_ANIMATIONCURVE::writeHeader(QVSG_STREAM& stream) {
  stream.writeUInt(MakeTag("ANIM"));
  stream.beginBlock(0);
  writeLeafHeader(stream);
  stream.endBlock(0);
}

int QVSG_ANIMATIONCURVE::readHeader(QVSG_STREAM& stream) {
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("ANIM")) return kReadUnexpectedTag;
  stream.beginReadBlock(0);
  const int code = readLeafHeader(stream);
  if (code != kReadOk) return code;
  stream.endReadBlock(0);
  return kReadOk;
}

int QVSG_ANIMATIONCURVE::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeHeader(stream);
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_ANIMATIONCURVE::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  const int code = readHeader(stream);
  if (code != kReadOk) return code;
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

int QVSG_SCALARANIMATIONCURVE::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeHeader(stream);
  for (const QVSG_ANIMATIONKEY* key = keys; key != nullptr; key = key->next) {
    // The cast holds because addKey admits only keys of the curve's own type.
    const auto* scalar = static_cast<const QVSG_SCALARANIMATIONKEY*>(key);
    stream.newLine(0);
    stream.writeFloat(scalar->time);
    stream.newLine(0);
    stream.writeFloat(scalar->value);
  }
  stream.newLine(0);
  stream.writeUInt(MakeTag("END "));
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_SCALARANIMATIONCURVE::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  const int code = readHeader(stream);
  if (code != kReadOk) return code;
  // Comes after the header, so a bad header leaves the old keys in place.
  clearKeys();
  for (;;) {
    uint32_t word = 0;
    stream.readUInt(&word);
    // Data that ends before "END " fails the stream: the list ends there.
    if (stream.hasFailed()) return kReadUnexpectedTag;
    if (word == MakeTag("END ")) break;
    // The word was not the end mark, so it is the key's time and must be read again as a float.
    if (!stream.stepBack()) return kReadStepBackFailed;
    auto* key = new QVSG_SCALARANIMATIONKEY;
    if (key == nullptr) return kReadNoMemory;
    stream.readFloat(&key->time);
    stream.readFloat(&key->value);
    addKey(key);
  }
  stream.endReadBlock(0);
  return kReadOk;
}
