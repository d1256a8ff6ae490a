/*
 * Stores a creation's data as a run of tagged fields closed by "TERM". One table, built by
 * ListFields, gives each field's tag, kind, count and address; write walks it in order, while read
 * looks up each tag it meets and fills the matching member through the same pointers. Copying
 * between objects does not use the table but names each member. The four texts are owned,
 * zero-terminated arrays of 16-bit units, replaced through setText or by the reader.
 */
#include "scenegraph/creation.h"

#include <cstring>
#include <initializer_list>

namespace {

enum class FieldKind { kU32, kI32, kU16, kU8, kFloat, kText, kTime, kChars };

// One tagged field: its tag, kind, number of values and where they live.
struct Field {
  // The value pointer is untyped and is cast according to kind, so the kind in the table must
  // match the member's real type. For a text it points to the member that holds the pointer, not
  // to the characters.
  uint32_t tag;
  FieldKind kind;
  int count;
  void* value;
};

// Must match the number of rows below. Too many rows do not compile, but too few do, and leave
// fields with tag 0 and count 0 whose tag write would still put out.
constexpr int kFieldCount = 33;

// The fields of a record in writing order.
void ListFields(QVSG_CREATION& c, Field (&fields)[kFieldCount]) {
  // The rows point into c itself, so reading through them changes the record directly, and they
  // are valid as long as c exists.
  const Field list[kFieldCount] = {
      {MakeTag("VRS "), FieldKind::kU32, 1, &c.vrs},
      {MakeTag("VRZE"), FieldKind::kU32, 1, &c.vrze},
      {MakeTag("VRQV"), FieldKind::kU32, 1, &c.vrqv},
      {MakeTag("VRMA"), FieldKind::kI32, 1, &c.vrma},
      {MakeTag("VRMI"), FieldKind::kI32, 1, &c.vrmi},
      {MakeTag("VRBU"), FieldKind::kI32, 1, &c.vrbu},
      {MakeTag("VRID"), FieldKind::kI32, 1, &c.vrid},
      {MakeTag("FNAM"), FieldKind::kText, 1, &c.firstName},
      {MakeTag("LNAM"), FieldKind::kText, 1, &c.lastName},
      {MakeTag("NNAM"), FieldKind::kText, 1, &c.nickname},
      {MakeTag("ANAM"), FieldKind::kText, 1, &c.alias},
      {MakeTag("DOB "), FieldKind::kTime, 1, &c.dateOfBirth},
      {MakeTag("GEN "), FieldKind::kU8, 1, &c.gender},
      {MakeTag("ISOC"), FieldKind::kU32, 1, &c.countryCode},
      {MakeTag("UFOR"), FieldKind::kU16, 1, &c.ufor},
      {MakeTag("SFOR"), FieldKind::kU16, 1, &c.sfor},
      {MakeTag("BUIL"), FieldKind::kU16, 1, &c.build},
      {MakeTag("HEIG"), FieldKind::kFloat, 1, &c.height},
      {MakeTag("CHES"), FieldKind::kFloat, 1, &c.chest},
      {MakeTag("WAIS"), FieldKind::kFloat, 1, &c.waist},
      {MakeTag("HIPS"), FieldKind::kFloat, 1, &c.hips},
      {MakeTag("LEGS"), FieldKind::kFloat, 1, &c.legs},
      {MakeTag("IDHE"), FieldKind::kU32, 1, &c.headId},
      {MakeTag("IDHA"), FieldKind::kU32, 1, &c.hairId},
      {MakeTag("IDSP"), FieldKind::kU32, 1, &c.specsId},
      {MakeTag("QVID"), FieldKind::kU32, 4, c.qvid},
      {MakeTag("CTIM"), FieldKind::kTime, 1, &c.creationTime},
      {MakeTag("PMSK"), FieldKind::kU32, 1, &c.photoMask},
      {MakeTag("LOCA"), FieldKind::kU32, 1, &c.loca},
      {MakeTag("TYSK"), FieldKind::kChars, 3, c.skinType},
      {MakeTag("TYHA"), FieldKind::kChars, 3, c.hairType},
      {MakeTag("TYIR"), FieldKind::kChars, 3, c.irisType},
      {MakeTag("RESE"), FieldKind::kU32, 2, c.reserved},
  };
  std::memcpy(fields, list, sizeof list);
}

void WriteValues(QVSG_STREAM& stream, const Field& field) {
  for (int k = 0; k < field.count; ++k) {
    switch (field.kind) {
      case FieldKind::kU32:
        stream.writeUInt(static_cast<uint32_t*>(field.value)[k]);
        break;
      case FieldKind::kI32:
        stream.writeInt(static_cast<int32_t*>(field.value)[k]);
        break;
      case FieldKind::kU16:
        stream.writeUShort(static_cast<uint16_t*>(field.value)[k]);
        break;
      case FieldKind::kU8:
        stream.writeUChar(static_cast<uint8_t*>(field.value)[k]);
        break;
      case FieldKind::kFloat:
        stream.writeFloat(static_cast<float*>(field.value)[k]);
        break;
      case FieldKind::kChars:
        stream.writeChar(static_cast<int8_t*>(field.value)[k]);
        break;
      case FieldKind::kTime:
        // Time and text ignore k, so their rows must have a count of 1.
        static_cast<QVSG_TIME*>(field.value)->write(stream);
        break;
      case FieldKind::kText: {
        const uint16_t* text = *static_cast<uint16_t**>(field.value);
        // textLength stops at 65535, so the length fits its 16-bit field. A text of three units is
        // stored as 3 and the units, without the terminating zero.
        const int32_t n = QVSG_CREATION::textLength(text);
        stream.writeUShort(static_cast<uint16_t>(n));
        for (int32_t i = 0; i < n; ++i) stream.writeUShort(text[i]);
        break;
      }
    }
  }
}

// Reads one field's values; 0, 3 (failed stream or time record) or 8.
int ReadValues(QVSG_STREAM& stream, const Field& field) {
  for (int k = 0; k < field.count; ++k) {
    switch (field.kind) {
      case FieldKind::kU32:
        stream.readUInt(&static_cast<uint32_t*>(field.value)[k]);
        break;
      case FieldKind::kI32:
        stream.readInt(&static_cast<int32_t*>(field.value)[k]);
        break;
      case FieldKind::kU16:
        stream.readUShort(&static_cast<uint16_t*>(field.value)[k]);
        break;
      case FieldKind::kU8:
        stream.readUChar(&static_cast<uint8_t*>(field.value)[k]);
        break;
      case FieldKind::kFloat:
        stream.readFloat(&static_cast<float*>(field.value)[k]);
        break;
      case FieldKind::kChars:
        stream.readChar(&static_cast<int8_t*>(field.value)[k]);
        break;
      case FieldKind::kTime: {
        const int code = static_cast<QVSG_TIME*>(field.value)->read(stream);
        // A failed time record ends the read at once, with its own code.
        if (code != kReadOk) return code;
        break;
      }
      case FieldKind::kText: {
        uint16_t n = 0;
        stream.readUShort(&n);
        // The length is tested before anything is allocated or the old text is freed, so a refusal
        // leaves the field as it was.
        if (!stream.checkCount(n, 2)) return kReadUnexpectedTag;
        uint16_t* text = PoolNewArray<uint16_t>(static_cast<size_t>(n) + 1);
        if (text == nullptr) return kReadNoMemory;
        for (uint16_t i = 0; i < n; ++i) stream.readUShort(&text[i]);
        text[n] = 0;
        uint16_t*& slot = *static_cast<uint16_t**>(field.value);
        // The former text goes once its replacement is filled, so a tag that occurs twice leaks
        // nothing and the later text wins. If the stream failed among the units, the new array is
        // still owned by the field and the error is returned below.
        PoolDeleteArray(slot);
        slot = text;
        break;
      }
    }
  }
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

}  // namespace

QVSG_CREATION::QVSG_CREATION() {
  type = kTag;
  name = kTag;
}

QVSG_CREATION::~QVSG_CREATION() {
  // With a null text setText merely frees the field and sets it to null. The list holds addresses
  // because setText must change the members themselves.
  for (uint16_t** text : {&firstName, &lastName, &nickname, &alias}) setText(*text, nullptr, 0);
}

// Frees the old text before copying, so text must not point into the field's own array. The field
// ends up null for a null text, a negative n or a failed allocation; n = 0 with a text gives an
// empty string, which write stores with length 0, whereas it leaves a null one out.
void QVSG_CREATION::setText(uint16_t*& field, const uint16_t* text, int32_t n) {
  PoolDeleteArray(field);
  field = nullptr;
  if (text == nullptr || n < 0) return;
  field = PoolNewArray<uint16_t>(static_cast<size_t>(n) + 1);
  if (field == nullptr) return;
  if (n > 0) std::memcpy(field, text, sizeof(uint16_t) * static_cast<size_t>(n));
  field[n] = 0;
}

// Counts the units before the zero, at most 65535; a null text has length 0.
int32_t QVSG_CREATION::textLength(const uint16_t* text) {
  int32_t n = 0;
  while (text != nullptr && text[n] != 0 && n < 65535) ++n;
  return n;
}

int QVSG_CREATION::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  writeLeafHeader(stream);
  Field fields[kFieldCount];
  ListFields(*this, fields);
  for (const Field& field : fields) {
    // An absent text is left out with its tag, and a reader then keeps what its own field held.
    if (field.kind == FieldKind::kText && *static_cast<uint16_t**>(field.value) == nullptr) continue;
    stream.writeUInt(field.tag);
    WriteValues(stream, field);
    stream.newLine(0);
  }
  // The end mark is required: read has no field count and stops successfully at this tag alone.
  stream.writeUInt(MakeTag("TERM"));
  stream.newLine(0);
  stream.newLine(0);
  stream.endBlock(0);
  return kReadOk;
}

// Fields may come in whatever order. Those missing from the record keep their present values, and
// after an error the fields read so far stay changed.
int QVSG_CREATION::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  int code = readLeafHeader(stream);
  if (code != kReadOk) return code;
  Field fields[kFieldCount];
  ListFields(*this, fields);
  for (;;) {
    uint32_t tag = 0;
    stream.readUInt(&tag);
    // A record that ends before "TERM" fails here instead of skipping words
    // for ever.
    if (stream.hasFailed()) return kReadUnexpectedTag;
    if (tag == MakeTag("TERM")) break;
    // A tag without a row here is passed over, and the words after it are taken as tags in turn
    // until a known one appears.
    for (const Field& field : fields) {
      if (field.tag != tag) continue;
      code = ReadValues(stream, field);
      if (code != kReadOk) return code;
      break;
    }
  }
  stream.endReadBlock(0);
  return kReadOk;
}

void QVSG_CREATION::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  const auto* other = dynamic_cast<const QVSG_CREATION*>(source);
  // A source of another type, or null, adds nothing to what the base class call did. Copying onto
  // itself must stop here, since setText would free each text before reading it.
  if (other == nullptr || other == this) return;
  // A member added to ListFields needs a line here as well, or it would be stored but not copied.
  vrs = other->vrs;
  vrze = other->vrze;
  vrqv = other->vrqv;
  vrma = other->vrma;
  vrmi = other->vrmi;
  vrbu = other->vrbu;
  vrid = other->vrid;
  // Each object gets its own array, so either can be destroyed first. A null text stays null
  // rather than turning into an empty one.
  setText(firstName, other->firstName, textLength(other->firstName));
  setText(lastName, other->lastName, textLength(other->lastName));
  setText(nickname, other->nickname, textLength(other->nickname));
  setText(alias, other->alias, textLength(other->alias));
  dateOfBirth.copy(other->dateOfBirth);
  gender = other->gender;
  countryCode = other->countryCode;
  ufor = other->ufor;
  sfor = other->sfor;
  build = other->build;
  height = other->height;
  chest = other->chest;
  waist = other->waist;
  hips = other->hips;
  legs = other->legs;
  headId = other->headId;
  hairId = other->hairId;
  specsId = other->specsId;
  // qvid is an array member, so sizeof covers all four ids; the same holds for the type codes and
  // reserved words below.
  std::memcpy(qvid, other->qvid, sizeof qvid);
  creationTime.copy(other->creationTime);
  photoMask = other->photoMask;
  loca = other->loca;
  std::memcpy(skinType, other->skinType, sizeof skinType);
  std::memcpy(hairType, other->hairType, sizeof hairType);
  std::memcpy(irisType, other->irisType, sizeof irisType);
  std::memcpy(reserved, other->reserved, sizeof reserved);
}
