// Guide-point files: one point per line, "code x y" (integers, separated by
// blanks or tabs). A '#' starts a comment that runs to the end of the line;
// lines without a point are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qvzep.h"

// Reads at most maxPoints points. On failure returns false with a message
// that names the file and the line.
bool ReadPointsFile(const std::string& path, size_t maxPoints, std::vector<GuidePoint>& points,
                    std::string& error);

// The same for text already in memory; name is used in messages.
bool ParsePoints(const std::string& text, const std::string& name, size_t maxPoints,
                 std::vector<GuidePoint>& points, std::string& error);

// The guide points a job needs, every one of them: a job with fewer ends
// with result 1 (front) or 2 (side).
extern const std::vector<int32_t> kFrontPointCodes;  // nine
extern const std::vector<int32_t> kSidePointCodes;   // seven

// True when every code of `required` has a point. Otherwise false with a
// message that names the file and the missing codes.
bool HasAllPoints(const std::vector<GuidePoint>& points, const std::vector<int32_t>& required,
                  const std::string& name, const char* which, std::string& error);
