/*
 * Checks how four kinds of leaf node (creation, enhancement, thumbnail and sound) are written to a
 * byte stream, read back and copied to another node. Most checks go through RoundTrip, which
 * writes a node to a buffer and reads a second node from those bytes. Byte sequences put together
 * by hand cover what a round trip cannot show, such as the exact layout, unusual field order and
 * unknown words. Copies are made into a node that already exists, in a second scene graph for the
 * types whose copied content is checked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "scenegraph/creation.h"
#include "scenegraph/enhancement.h"
#include "scenegraph/pixel_texture.h"
#include "scenegraph/sound.h"
#include "scenegraph/thumbnail.h"
#include "support/node_record_kit.h"

namespace {

using namespace qvzep_test;
using Bytes = std::vector<uint8_t>;
using Text = std::vector<uint16_t>;

// Null and empty text both come back as an empty vector, so a test that must tell absent from
// empty has to check the pointer itself.
Text TextOf(const uint16_t* text) {
  if (text == nullptr) return {};
  return Text(text, text + QVSG_CREATION::textLength(text));
}

// The second node is created in the graph passed in, which need not be the graph of the first.
// That choice matters when a node refers to another one: the thumbnail test passes the same graph
// so that its texture can be found again. The optional byte count is taken before the read and
// covers the whole record.
template <typename T>
T* RoundTrip(QVSG_SCENEGRAPH& graph, QVSG_NODE* node, size_t* bytes = nullptr) {
  StreamBuffer buffer;
  EXPECT_EQ(node->write(buffer.writer()), 0);
  if (bytes != nullptr) *bytes = buffer.bytes().size();
  QVSG_NODE* back = nullptr;
  EXPECT_EQ(ReadNode(graph, node->getType(), buffer.reader(), &back), 0);
  return static_cast<T*>(back);
}

TEST(CreationTest, NewRecordIs294BytesAndReadsBack) {
  QVSG_SCENEGRAPH graph;
  auto* record = AddNode<QVSG_CREATION>(graph);
  EXPECT_EQ(record->type, Name("CREA"));
  EXPECT_EQ(record->name, Name("CREA"));
  size_t size = 0;
  QVSG_SCENEGRAPH other;
  auto* back = RoundTrip<QVSG_CREATION>(other, record, &size);
  // This is the size with the four names absent; the next test adds the bytes of its names to the
  // same 294.
  EXPECT_EQ(size, 294u);
  EXPECT_EQ(back->vrs, 1u);
  EXPECT_EQ(back->vrze, 65536u);
  EXPECT_EQ(back->vrqv, 65536u);
  EXPECT_EQ(back->headId, Name("FNON"));
  EXPECT_EQ(back->hairId, Name("HNON"));
  EXPECT_EQ(back->specsId, Name("SNON"));
  EXPECT_EQ(back->firstName, nullptr);
  EXPECT_EQ(back->alias, nullptr);
  EXPECT_EQ(back->name, Name("CREA"));
}

TEST(CreationTest, NamesAndEveryFieldRoundTrip) {
  QVSG_SCENEGRAPH graph;
  auto* record = AddNode<QVSG_CREATION>(graph, "CRHI");
  const uint16_t first[3] = {'A', 0x00E9, 'l'};
  const uint16_t nick[2] = {'J', 'o'};
  QVSG_CREATION::setText(record->firstName, first, 3);
  QVSG_CREATION::setText(record->nickname, nick, 2);
  QVSG_CREATION::setText(record->alias, nick, 0);  // present but empty
  record->vrze = 131072;
  record->vrid = -7;
  record->gender = 2;
  record->countryCode = Name("DE");
  record->build = 3;
  record->legs = 81.5f;
  record->qvid[3] = 0xDEADBEEF;
  record->creationTime.year = 2003;
  record->creationTime.month = 11;
  record->loca = 16;
  record->irisType[2] = -1;
  record->reserved[1] = 9;
  size_t size = 0;
  QVSG_SCENEGRAPH other;
  auto* back = RoundTrip<QVSG_CREATION>(other, record, &size);
  // A present name costs a 4-byte tag, a 2-byte count and 2 bytes per character, with no
  // terminator. Three characters take 6 + 6, two take 6 + 4 and the empty alias takes 6, so the
  // record grows by 28 bytes to 322.
  EXPECT_EQ(size, 294u + (6 + 6) + (6 + 4) + 6);
  EXPECT_EQ(TextOf(back->firstName), (Text{'A', 0x00E9, 'l'}));
  EXPECT_EQ(TextOf(back->nickname), (Text{'J', 'o'}));
  ASSERT_NE(back->alias, nullptr);  // empty, not absent
  EXPECT_EQ(back->alias[0], 0);
  EXPECT_EQ(back->lastName, nullptr);
  EXPECT_EQ(back->vrze, 131072u);
  EXPECT_EQ(back->vrid, -7);
  EXPECT_EQ(back->gender, 2);
  EXPECT_EQ(back->countryCode, Name("DE"));
  EXPECT_EQ(back->build, 3);
  EXPECT_EQ(back->legs, 81.5f);
  EXPECT_EQ(back->qvid[3], 0xDEADBEEFu);
  EXPECT_EQ(back->creationTime.year, 2003);
  EXPECT_EQ(back->creationTime.month, 11);
  EXPECT_EQ(back->loca, 16u);
  EXPECT_EQ(back->irisType[2], -1);
  EXPECT_EQ(back->reserved[1], 9u);
  EXPECT_EQ(back->name, Name("CRHI"));

  StreamBuffer buffer;
  record->write(buffer.writer());
  const Bytes& bytes = buffer.bytes();
  // The expected run has no gap from VRID to the DOB tag. It therefore also shows that the absent
  // last name leaves no tag among these fields, and that the empty alias is a tag and a zero count
  // with nothing behind it.
  const Bytes fnam = RecordBytes().tag("VRID").i32(-7).tag("FNAM").u16(3).u16('A').u16(0xE9).u16('l')
                         .tag("NNAM").u16(2).u16('J').u16('o').tag("ANAM").u16(0).tag("DOB ").take();
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), fnam.begin(), fnam.end()), bytes.end());
}

TEST(CreationTest, FieldsReadInAnyOrderWithUnknownWordsAndRepeats) {
  QVSG_SCENEGRAPH graph;
  const Bytes record = RecordBytes()
                           .leafHeader(12, "CREA", "CREA")
                           .tag("LEGS").f32(90)
                           .tag("XXXX")                    // not a field: skipped
                           .tag("IDHE").tag("FH01")
                           .tag("LNAM").u16(1).u16('Z')
                           .u32(123456)                    // a stray word
                           .tag("CTIM").tag("T?  ").u8(1).u8(2).u8(3).u8(4).u8(5).i32(2020)
                           .tag("VRMA").i32(4)
                           .tag("VRMA").i32(5)             // the last value wins
                           .tag("TERM")
                           .take();
  qvzep_test::ReadStream stream(record);
  QVSG_NODE* node = nullptr;
  ASSERT_EQ(ReadNode(graph, Name("CREA"), stream, &node), 0);
  auto* back = static_cast<QVSG_CREATION*>(node);
  EXPECT_EQ(back->legs, 90.0f);
  EXPECT_EQ(back->headId, Name("FH01"));
  EXPECT_EQ(TextOf(back->lastName), (Text{'Z'}));
  // The five time bytes hold 1 to 5 in order, so an hour of 3 shows that the hour is the third of
  // them. The year follows as a 32-bit number.
  EXPECT_EQ(back->creationTime.hour, 3);
  EXPECT_EQ(back->creationTime.year, 2020);
  EXPECT_EQ(back->vrma, 5);
  EXPECT_EQ(back->hairId, Name("HNON"));  // missing: kept
  EXPECT_EQ(back->vrs, 1u);
}

TEST(CreationTest, CopyMakesSeparateNames) {
  QVSG_SCENEGRAPH a;
  QVSG_SCENEGRAPH b;
  auto* source = AddNode<QVSG_CREATION>(a);
  const uint16_t first[2] = {'M', 'x'};
  QVSG_CREATION::setText(source->firstName, first, 2);
  source->photoMask = 5;
  source->dateOfBirth.day = 17;
  auto* copy = AddNode<QVSG_CREATION>(b);
  copy->copyForeignNode(source);
  ASSERT_NE(copy->firstName, nullptr);
  EXPECT_NE(copy->firstName, source->firstName);
  // Different pointers are backed up by a write: if both nodes shared one buffer, the N would show
  // up in the source as well.
  copy->firstName[0] = 'N';
  EXPECT_EQ(source->firstName[0], 'M');
  EXPECT_EQ(copy->lastName, nullptr);
  EXPECT_EQ(copy->photoMask, 5u);
  EXPECT_EQ(copy->dateOfBirth.day, 17);
}

TEST(EnhancementTest, RecordAndCopy) {
  QVSG_SCENEGRAPH graph;
  auto* node = AddNode<QVSG_ENHANCEMENT>(graph);
  EXPECT_EQ(node->name, Name("ENHA"));
  node->intValue = -3;
  // All 32 bits are set, so a value that was narrowed on the way would not compare equal.
  node->uintValue = 0xFFFFFFFF;
  size_t size = 0;
  auto* back = RoundTrip<QVSG_ENHANCEMENT>(graph, node, &size);
  EXPECT_EQ(size, 48u);
  EXPECT_EQ(back->intValue, -3);
  EXPECT_EQ(back->uintValue, 0xFFFFFFFFu);
  QVSG_SCENEGRAPH other;
  auto* copy = AddNode<QVSG_ENHANCEMENT>(other);
  copy->copyForeignNode(node);
  EXPECT_EQ(copy->intValue, -3);
}

TEST(ThumbnailTest, WithAndWithoutTexture) {
  QVSG_SCENEGRAPH graph;
  auto* thumb = AddNode<QVSG_THUMBNAIL>(graph);
  EXPECT_EQ(thumb->name, Name("THMB"));
  size_t size = 0;
  auto* empty = RoundTrip<QVSG_THUMBNAIL>(graph, thumb, &size);
  EXPECT_EQ(size, 48u);
  EXPECT_EQ(empty->getTexture(), nullptr);

  auto* texture = AddNode<QVSG_PIXELTEXTURE>(graph, "FACE");
  thumb->setTexture(texture);
  auto* back = RoundTrip<QVSG_THUMBNAIL>(graph, thumb);
  EXPECT_EQ(back->getTexture(), texture);
  // Reading in the same graph yields the existing texture, not a second one. The two references
  // are those of the thumbnail and of the node read back.
  EXPECT_EQ(texture->getRefCount(), 2);

  QVSG_SCENEGRAPH other;
  auto* copy = AddNode<QVSG_THUMBNAIL>(other);
  copy->copyForeignNode(thumb);
  ASSERT_NE(copy->getTexture(), nullptr);
  // Across graphs the texture cannot be shared: the copy gets one of its own, with the same name,
  // that belongs to the target graph.
  EXPECT_NE(copy->getTexture(), texture);
  EXPECT_EQ(copy->getTexture()->name, Name("FACE"));
  EXPECT_EQ(copy->getTexture()->getSceneGraph(), &other);
}

TEST(SoundTest, EmptyAndFilledWaves) {
  QVSG_SCENEGRAPH graph;
  auto* sound = AddNode<QVSG_SOUND>(graph);
  EXPECT_EQ(sound->name, Name("????"));
  StreamBuffer buffer;
  sound->write(buffer.writer());
  // An empty sound still writes its WAVE and END tags around no data, after a size of 0.
  EXPECT_EQ(buffer.bytes(), RecordBytes()
                                .leafHeader(sound->getId(), "SOND")
                                .tag("SIZE").i32(0).tag("WAVE").tag("END ")
                                .take());
  auto* empty = RoundTrip<QVSG_SOUND>(graph, sound);
  EXPECT_EQ(empty->size, 0);
  EXPECT_EQ(empty->wave, nullptr);

  const uint8_t wave[5] = {1, 2, 3, 4, 5};
  sound->setWave(wave, 5);
  auto* back = RoundTrip<QVSG_SOUND>(graph, sound);
  ASSERT_EQ(back->size, 5);
  EXPECT_EQ(Bytes(back->wave, back->wave + 5), Bytes(wave, wave + 5));

  // A size without its buffer is stored as no wave at all.
  QVSG_SOUND broken;
  broken.size = 9;
  StreamBuffer out;
  broken.write(out.writer());
  QVSG_SOUND read;
  // This sound is a local object and not one added by AddNode, so its graph is set by hand before
  // it reads.
  read.setSceneGraph(&graph);
  EXPECT_EQ(read.read(out.reader()), 0);
  EXPECT_EQ(read.size, 0);
  // Brings the size back in line with the missing buffer before the object is destroyed at the end
  // of the test.
  broken.size = 0;

  // Copying hands over neither wave nor name: the source holds five bytes, yet the target keeps
  // its size of 0 and the name KEEP.
  auto* copy = AddNode<QVSG_SOUND>(graph, "KEEP");
  copy->copyForeignNode(back);
  EXPECT_EQ(copy->size, 0);
  EXPECT_EQ(copy->name, Name("KEEP"));
}

}  // namespace
