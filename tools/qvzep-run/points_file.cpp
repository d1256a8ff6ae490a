/*
 * Reads guide points from a text file and checks that the needed codes are among them.
 * ReadPointsFile loads the file and passes it to ParsePoints, which stops at the first bad line
 * and names it in the message. HasAllPoints is a separate step on the parsed list, so a file that
 * parses well may still lack points.
 */
#include "points_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// Reads one number and moves cursor just past it, so successive calls take successive fields of a
// line. The number must end at a blank, a tab or the end of the text, so "12.5" and "12x" are
// refused.
bool ParseInt(const char*& cursor, int32_t& value) {
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  if (*cursor == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(cursor, &end, 10);
  if (end == cursor || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  if (*end != '\0' && *end != ' ' && *end != '\t') return false;
  cursor = end;
  value = static_cast<int32_t>(parsed);
  return true;
}

}  // namespace

bool ParsePoints(const std::string& text, const std::string& name, size_t maxPoints,
                 std::vector<GuidePoint>& points, std::string& error) {
  // After a failure the vector holds the points of the lines before the bad one.
  points.clear();
  size_t lineStart = 0;
  int lineNumber = 0;
  while (lineStart < text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    std::string line = text.substr(lineStart, lineEnd - lineStart);
    // When the last line has no newline, this goes past the end of the text and stops the loop.
    lineStart = lineEnd + 1;
    // Blank and comment lines count too, so the number in a message matches the line in the file.
    ++lineNumber;
    const size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    // Removes the rest of a CR LF line ending, which ParseInt would refuse directly after the last
    // number.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;

    const std::string where = name + ":" + std::to_string(lineNumber) + ": ";
    // Parsing works on a C string, which would end at a zero byte and hide the rest of the line.
    if (line.find('\0') != std::string::npos) {
      error = where + "unexpected zero byte";
      return false;
    }
    GuidePoint point{};
    const char* cursor = line.c_str();
    if (!ParseInt(cursor, point.code) || !ParseInt(cursor, point.x) ||
        !ParseInt(cursor, point.y)) {
      error = where + "expected \"code x y\" (three integers)";
      return false;
    }
    while (*cursor == ' ' || *cursor == '\t') ++cursor;
    if (*cursor != '\0') {
      error = where + "unexpected text after \"code x y\"";
      return false;
    }
    if (point.code == 0) {
      error = where + "point code 0 marks an unused entry; leave the line out";
      return false;
    }
    if (point.x < -32768 || point.x > 32767 || point.y < -32768 || point.y > 32767) {
      error = where + "coordinates must lie in -32768..32767";
      return false;
    }
    // Checked before adding, so a file with exactly maxPoints points is accepted.
    if (points.size() == maxPoints) {
      error = where + "more than " + std::to_string(maxPoints) + " points";
      return false;
    }
    points.push_back(point);
  }
  if (points.empty()) {
    error = name + ": no points";
    return false;
  }
  return true;
}

bool ReadPointsFile(const std::string& path, size_t maxPoints, std::vector<GuidePoint>& points,
                    std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = path + ": cannot open";
    return false;
  }
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, n);
    // The limit is 1 MiB, tested after each block so that a huge file is not read to its end.
    if (text.size() > (1u << 20)) {
      std::fclose(file);
      error = path + ": too large for a points file";
      return false;
    }
  }
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError) {
    error = path + ": read error";
    return false;
  }
  // The path serves as the name in front of the line number in messages.
  return ParsePoints(text, path, maxPoints, points, error);
}

// The codes are not contiguous: 13306 is absent here, as are 18306 and 18307 below.
const std::vector<int32_t> kFrontPointCodes = {13301, 13302, 13303, 13304, 13305,
                                               13307, 13308, 13309, 13310};
const std::vector<int32_t> kSidePointCodes = {18301, 18302, 18303, 18304, 18305, 18308, 18309};

// Gathers all the missing codes before reporting, so one message can read "13305, 13307". Points
// with codes outside the required list are ignored.
bool HasAllPoints(const std::vector<GuidePoint>& points, const std::vector<int32_t>& required,
                  const std::string& name, const char* which, std::string& error) {
  std::string missing;
  for (int32_t code : required) {
    bool found = false;
    for (const GuidePoint& p : points) found = found || p.code == code;
    if (!found) missing += (missing.empty() ? "" : ", ") + std::to_string(code);
  }
  if (missing.empty()) return true;
  error = name + ": no point for code " + missing + "; the job needs all " +
          std::to_string(required.size()) + " " + which + " guide points";
  return false;
}
