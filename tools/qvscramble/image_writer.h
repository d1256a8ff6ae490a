// Scrambles (and unscrambles) this system's BMP and TGA image files in
// place: the pixel bytes are XORed with the image keystream in the layout of
// the decoded bitmap, and the marker is switched ("BM" <-> "CM" for 24-bit
// BMP, image type 2 <-> 3 for 32-bit TGA). Obfuscation, not protection.
#pragma once

#include <cstdint>
#include <vector>

// False, with the bytes unchanged, for a file that is not a 24-bit BMP
// ("BM" or "CM") of accepted sizes with all its pixel rows present.
bool ToggleScrambledBMP(std::vector<uint8_t>& file);
// False, with the bytes unchanged, for a file that is not an uncompressed
// 32-bit TGA (type 2 or 3, no colour map) with all its pixels present.
bool ToggleScrambledTGA(std::vector<uint8_t>& file);
