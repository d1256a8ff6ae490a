/*
 * Assembles a ZIP archive in one growing buffer: first a local header and data per entry, then the
 * central directory, then the end record. The first pass notes each entry's offset and CRC, which
 * the second pass puts into the directory. One keystream runs through the whole directory, so the
 * order of entries and the number of words drawn per scrambled record decide whether a reader can
 * follow. Names, extra fields or a comment too long for their 16-bit lengths raise
 * std::length_error.
 */
#include "qvscramble/package_writer.h"

#include <zlib.h>

#include <memory>
#include <stdexcept>

#include "foundation/keystream.h"
#include "foundation/scramble_settings.h"

namespace {

constexpr uint16_t kVersion = 10;
constexpr uint16_t kTime = 0x6000;  // 12:00:00
constexpr uint16_t kDate = 0x5a21;  // 2025-01-01

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutBytes(std::vector<uint8_t>& out, const void* bytes, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), p, p + length);
}

uint16_t Checked16(size_t value, const char* what) {
  if (value > 0xffff) throw std::length_error(what);
  return static_cast<uint16_t>(value);
}

}  // namespace

std::vector<uint8_t> BuildPackage(const std::vector<PackageEntrySource>& entries,
                                  const std::string& comment) {
  // The end record holds the count in 16 bits, so the plain writes of entries.size() there depend
  // on this test.
  if (entries.size() > 0xffff) throw std::length_error("too many entries");
  std::vector<uint8_t> out;
  std::vector<uint32_t> localOffsets;
  std::vector<uint32_t> crcs;
  for (const PackageEntrySource& e : entries) {
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0L, e.data.data(), static_cast<uInt>(e.data.size())));
    const uint32_t size = static_cast<uint32_t>(e.data.size());
    const uint16_t flags = static_cast<uint16_t>(e.flags | (e.dataDescriptor ? 0x0008 : 0));
    localOffsets.push_back(static_cast<uint32_t>(out.size()));
    crcs.push_back(crc);
    PutBytes(out, e.scrambledLocalSignature ? "PK\4\3" : "PK\3\4", 4);
    Put16(out, kVersion);
    Put16(out, flags);
    Put16(out, e.method);
    Put16(out, kTime);
    Put16(out, kDate);
    // With a descriptor, the header carries zeros and the real CRC and sizes follow the data; the
    // central record holds them in either case.
    Put32(out, e.dataDescriptor ? 0 : crc);
    Put32(out, e.dataDescriptor ? 0 : size);
    Put32(out, e.dataDescriptor ? 0 : size);
    Put16(out, Checked16(e.name.size(), "name too long"));
    Put16(out, Checked16(e.localExtra.size(), "extra field too long"));
    PutBytes(out, e.name.data(), e.name.size());
    PutBytes(out, e.localExtra.data(), e.localExtra.size());
    PutBytes(out, e.data.data(), e.data.size());
    if (e.dataDescriptor) {
      Put32(out, crc);
      Put32(out, size);
      Put32(out, size);
    }
  }

  std::unique_ptr<KeystreamState> keystream(new KeystreamState);
  // Seeded once, not per record; records left plain draw nothing, so they do not shift the
  // keystream for later ones.
  SeedKeystream(*keystream, kDirectorySeed);
  const uint32_t directoryOffset = static_cast<uint32_t>(out.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const PackageEntrySource& e = entries[i];
    const uint32_t size = static_cast<uint32_t>(e.data.size());
    // Fields in the order the directory keystream covers them.
    uint32_t fields[13] = {kVersion, kVersion, e.flags | (e.dataDescriptor ? 0x0008u : 0u), e.method,
                           kTime, kDate, crcs[i], size, size, 0, 0, 0, localOffsets[i]};
    constexpr bool kWide[13] = {false, false, false, false, false, false, true,
                                true,  true,  false, false, true,  true};
    std::string name = e.name;
    if (e.scrambledRecord) {
      for (int f = 0; f < 13; ++f) {
        const uint32_t word = NextKeystreamWord(*keystream);
        // A 16-bit field still uses up a whole word and takes its low half. A record named "a.txt"
        // thus draws 13 + 5 = 18 words.
        fields[f] ^= kWide[f] ? word : (word & 0xffffu);
      }
      for (char& c : name) c = static_cast<char>(c ^ (NextKeystreamWord(*keystream) & 0xffu));
    }
    PutBytes(out, e.scrambledRecord ? "PK\2\1" : "PK\1\2", 4);
    for (int f = 0; f < 9; ++f) (kWide[f] ? Put32 : Put16)(out, fields[f]);
    // The three lengths sit between fields 8 and 9 and stay unscrambled, so a reader can find the
    // end of the name and of the record without the keystream.
    Put16(out, Checked16(name.size(), "name too long"));
    Put16(out, Checked16(e.centralExtra.size(), "extra field too long"));
    Put16(out, 0);  // comment length
    for (int f = 9; f < 13; ++f) (kWide[f] ? Put32 : Put16)(out, fields[f]);
    PutBytes(out, name.data(), name.size());
    PutBytes(out, e.centralExtra.data(), e.centralExtra.size());
  }
  // Taken before the end record is appended, so that it covers the central records alone.
  const uint32_t directorySize = static_cast<uint32_t>(out.size()) - directoryOffset;

  PutBytes(out, "PK\5\6", 4);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, directorySize);
  Put32(out, directoryOffset);
  Put16(out, Checked16(comment.size(), "comment too long"));
  PutBytes(out, comment.data(), comment.size());
  return out;
}
