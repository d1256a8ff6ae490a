// The host's records as the library sees them, with their layout pinned.
//
// The records cross the library boundary, so every field offset is fixed.
// On a 32-bit build the layout is the one hosts were written against
// (InputPhotos 232 bytes, UserPrefs 28); on a 64-bit build only the two photo
// pointers widen, and everything after them moves with them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qvzep.h"

static_assert(sizeof(GuidePoint) == 12, "GuidePoint is 12 bytes");
static_assert(offsetof(GuidePoint, code) == 0, "GuidePoint::code");
static_assert(offsetof(GuidePoint, x) == 4, "GuidePoint::x");
static_assert(offsetof(GuidePoint, y) == 8, "GuidePoint::y");

static_assert(sizeof(UserPrefs) == 28, "UserPrefs is 28 bytes");
static_assert(offsetof(UserPrefs, sexCode) == 0, "UserPrefs::sexCode");
static_assert(offsetof(UserPrefs, ageCode) == 4, "UserPrefs::ageCode");
static_assert(offsetof(UserPrefs, hairCode) == 8, "UserPrefs::hairCode");
static_assert(offsetof(UserPrefs, hairColourChoice) == 12, "UserPrefs::hairColourChoice");
static_assert(offsetof(UserPrefs, hairRed) == 16, "UserPrefs::hairRed");
static_assert(offsetof(UserPrefs, hairGreen) == 17, "UserPrefs::hairGreen");
static_assert(offsetof(UserPrefs, hairBlue) == 18, "UserPrefs::hairBlue");
static_assert(offsetof(UserPrefs, hairUnused) == 19, "UserPrefs::hairUnused");
static_assert(offsetof(UserPrefs, specsCode) == 20, "UserPrefs::specsCode");
static_assert(offsetof(UserPrefs, specsColourChoice) == 24, "UserPrefs::specsColourChoice");

namespace host_layout {

// Offsets of InputPhotos for a given pointer width: the front half starts
// with a pointer; the side half starts at the next pointer-aligned offset.
constexpr size_t kPointer = sizeof(void*);
constexpr size_t AlignUp(size_t n, size_t a) { return (n + a - 1) / a * a; }
constexpr size_t kFrontData = 0;
constexpr size_t kFrontSize = kPointer;
constexpr size_t kFrontKind = kFrontSize + 4;
constexpr size_t kFrontWidth = kFrontKind + 4;
constexpr size_t kFrontHeight = kFrontWidth + 4;
constexpr size_t kFrontPoints = kFrontHeight + 4;
constexpr size_t kSideData = AlignUp(kFrontPoints + 9 * 12, kPointer);
constexpr size_t kSideSize = kSideData + kPointer;
constexpr size_t kSideKind = kSideSize + 4;
constexpr size_t kSideWidth = kSideKind + 4;
constexpr size_t kSideHeight = kSideWidth + 4;
constexpr size_t kSidePoints = kSideHeight + 4;
constexpr size_t kPhotosSize = AlignUp(kSidePoints + 7 * 12, kPointer);

}  // namespace host_layout

static_assert(offsetof(InputPhotos, frontData) == host_layout::kFrontData, "frontData");
static_assert(offsetof(InputPhotos, frontSize) == host_layout::kFrontSize, "frontSize");
static_assert(offsetof(InputPhotos, frontKind) == host_layout::kFrontKind, "frontKind");
static_assert(offsetof(InputPhotos, frontWidth) == host_layout::kFrontWidth, "frontWidth");
static_assert(offsetof(InputPhotos, frontHeight) == host_layout::kFrontHeight, "frontHeight");
static_assert(offsetof(InputPhotos, frontPoints) == host_layout::kFrontPoints, "frontPoints");
static_assert(offsetof(InputPhotos, sideData) == host_layout::kSideData, "sideData");
static_assert(offsetof(InputPhotos, sideSize) == host_layout::kSideSize, "sideSize");
static_assert(offsetof(InputPhotos, sideKind) == host_layout::kSideKind, "sideKind");
static_assert(offsetof(InputPhotos, sideWidth) == host_layout::kSideWidth, "sideWidth");
static_assert(offsetof(InputPhotos, sideHeight) == host_layout::kSideHeight, "sideHeight");
static_assert(offsetof(InputPhotos, sidePoints) == host_layout::kSidePoints, "sidePoints");
static_assert(sizeof(InputPhotos) == host_layout::kPhotosSize, "InputPhotos size");

#if UINTPTR_MAX == 0xFFFFFFFFu
// The 32-bit layout, field by field.
static_assert(sizeof(InputPhotos) == 232, "InputPhotos is 232 bytes on 32-bit");
static_assert(offsetof(InputPhotos, frontSize) == 4 && offsetof(InputPhotos, frontKind) == 8 &&
                  offsetof(InputPhotos, frontWidth) == 12 &&
                  offsetof(InputPhotos, frontHeight) == 16 &&
                  offsetof(InputPhotos, frontPoints) == 20 &&
                  offsetof(InputPhotos, sideData) == 128 &&
                  offsetof(InputPhotos, sideSize) == 132 &&
                  offsetof(InputPhotos, sideKind) == 136 &&
                  offsetof(InputPhotos, sideWidth) == 140 &&
                  offsetof(InputPhotos, sideHeight) == 144 &&
                  offsetof(InputPhotos, sidePoints) == 148,
              "32-bit InputPhotos offsets");
#elif UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
// The 64-bit layout: 4 bytes of padding before sideData and at the end.
static_assert(sizeof(InputPhotos) == 248, "InputPhotos is 248 bytes on 64-bit");
static_assert(offsetof(InputPhotos, frontSize) == 8 && offsetof(InputPhotos, frontKind) == 12 &&
                  offsetof(InputPhotos, frontWidth) == 16 &&
                  offsetof(InputPhotos, frontHeight) == 20 &&
                  offsetof(InputPhotos, frontPoints) == 24 &&
                  offsetof(InputPhotos, sideData) == 136 &&
                  offsetof(InputPhotos, sideSize) == 144 &&
                  offsetof(InputPhotos, sideKind) == 148 &&
                  offsetof(InputPhotos, sideWidth) == 152 &&
                  offsetof(InputPhotos, sideHeight) == 156 &&
                  offsetof(InputPhotos, sidePoints) == 160,
              "64-bit InputPhotos offsets");
#else
#error "unsupported pointer width"
#endif
