/*
 * Turns the numeric result of a job into the name of its constant and a sentence for the user. The
 * lookup walks one constant table from the top and hands back the texts of the first row whose
 * code matches, or a generic pair when none does. The texts are string literals, so the pointers
 * in a returned value stay valid for the whole run and nobody frees them.
 */
#include "result_texts.h"

#include "qvzep.h"

namespace {

// A row is filled by nested braces, so the order of the fields here and in ResultText must match
// the order in which the table writes them.
struct Entry {
  int result;
  ResultText text;
};

// Rows are found by their code, not by their position, so they can be reordered and the codes may
// have gaps. A result without a row gets the generic text.
const Entry kResults[] = {
    {ZEP_RESULT_OK, {"ZEP_RESULT_OK", "the head file was written"}},
    {ZEP_RESULT_FRONT_POINTS,
     {"ZEP_RESULT_FRONT_POINTS", "the front guide points are missing or unusable"}},
    {ZEP_RESULT_SIDE_POINTS,
     {"ZEP_RESULT_SIDE_POINTS",
      "the side photo has no usable side guide points, or faces the wrong way"}},
    {ZEP_RESULT_FRONT_PHOTO,
     {"ZEP_RESULT_FRONT_PHOTO",
      "the front photo is missing, without size or unreadable, or its analysis failed"}},
    {ZEP_RESULT_SIDE_PHOTO,
     {"ZEP_RESULT_SIDE_PHOTO", "the side photo is unusable, or its analysis failed"}},
    {ZEP_RESULT_NO_OUTPUT, {"ZEP_RESULT_NO_OUTPUT", "no place for the output was given"}},
    {ZEP_RESULT_DATA_FILES,
     {"ZEP_RESULT_DATA_FILES",
      "the data path, the package, a data file or a model file could not be used"}},
    {ZEP_RESULT_JPEG, {"ZEP_RESULT_JPEG", "a JPEG photo could not be read"}},
    {ZEP_RESULT_PHOTO_KIND, {"ZEP_RESULT_PHOTO_KIND", "a photo kind is not accepted"}},
    {ZEP_RESULT_FRONT_POINT_CODE,
     {"ZEP_RESULT_FRONT_POINT_CODE", "a front guide-point code is not accepted"}},
    {ZEP_RESULT_SIDE_POINT_CODE,
     {"ZEP_RESULT_SIDE_POINT_CODE", "a side guide-point code is not accepted"}},
    {ZEP_RESULT_NO_PREFS, {"ZEP_RESULT_NO_PREFS", "no preferences were given"}},
    {ZEP_RESULT_HAIR_CODE, {"ZEP_RESULT_HAIR_CODE", "the hair style is not accepted"}},
    {ZEP_RESULT_HAIR_COLOUR, {"ZEP_RESULT_HAIR_COLOUR", "the hair colour is not accepted"}},
    {ZEP_RESULT_SPECS_CODE, {"ZEP_RESULT_SPECS_CODE", "the glasses style is not accepted"}},
    {ZEP_RESULT_SPECS_COLOUR,
     {"ZEP_RESULT_SPECS_COLOUR", "the glasses frame colour is not accepted"}},
    {ZEP_RESULT_FAILED,
     {"ZEP_RESULT_FAILED",
      "a step of the pipeline failed (for example identifier maps or templates missing from "
      "the data)"}},
    {ZEP_RESULT_RESERVED_18, {"ZEP_RESULT_RESERVED_18", "reserved failure"}},
    {ZEP_RESULT_INTERRUPTED, {"ZEP_RESULT_INTERRUPTED", "the job was interrupted"}},
    {ZEP_RESULT_BLEND, {"ZEP_RESULT_BLEND", "texture blending failed"}},
    {ZEP_RESULT_UNEXPECTED,
     {"ZEP_RESULT_UNEXPECTED",
      "the job ended without a head: a stage of the pipeline is not available in this build, "
      "or an unexpected failure occurred"}},
    {ZEP_RESULT_BUSY,
     {"ZEP_RESULT_BUSY", "another job is running in this process; nothing was done"}},
};

}  // namespace

ResultText DescribeResult(int result) {
  for (const Entry& e : kResults) {
    if (e.result == result) return e.text;
  }
  // Both pointers are set here too, so a caller can print the texts without a null check.
  return {"(unknown result)", "a value this program does not know"};
}
