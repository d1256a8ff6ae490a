// Writes ZIP packages of stored entries as this system reads them, with a
// choice of scrambled central-directory records (their fields XORed with the
// directory keystream, scramble_settings.h). Obfuscation, not protection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PackageEntrySource {
  std::string name;
  std::vector<uint8_t> data;
  bool scrambledRecord = false;         // central record "PK", 2, 1 with XORed fields
  bool scrambledLocalSignature = false; // local header "PK", 4, 3
  bool dataDescriptor = false;          // flag bit 3 and a 12-byte descriptor after the data
  // General-purpose flags besides the descriptor bit. The library's reader
  // takes any nonzero local flags to mean that a descriptor follows the
  // data, so flags without dataDescriptor make a package it refuses.
  uint16_t flags = 0;
  uint16_t method = 0;                  // recorded only: the data is always stored as given
  std::vector<uint8_t> localExtra;
  std::vector<uint8_t> centralExtra;
};

// The whole package: local headers and data in order, the central directory,
// the end record and the archive comment.
std::vector<uint8_t> BuildPackage(const std::vector<PackageEntrySource>& entries,
                                  const std::string& comment = std::string());
