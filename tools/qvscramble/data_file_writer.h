// Writes this system's scrambled data files (scramble_settings.h). The
// scrambling is obfuscation, not protection.
#pragma once

#include <cstdint>
#include <vector>

// The stored bytes of a scrambled data file holding `content`.
std::vector<uint8_t> ScrambleDataFile(const std::vector<uint8_t>& content, int32_t fileSeed);
