#include "synthhead/side_model_points.h"

#include "synthhead/model_point_refs.h"

namespace synth {

namespace {

// The profile contour "DN<first>" to "DN<last>".
Refs Profile(int first, int last) {
  Refs out;
  AddRange(out, "DN", first, last);
  return out;
}

void Append(Refs& out, const Refs& more) { out.insert(out.end(), more.begin(), more.end()); }

void AddNames(Refs& out, std::initializer_list<const char*> ids) {
  for (const char* id : ids) AddNamed(out, id);
}

// The ear: the contour "RE1" to "RE21" from the lobe ("EAR1" = "RE1") round
// to the front top ("EAR6" = "RE21"), where the side analysis copies the ear
// points from, then the inner ear "RE22" to "RE35".
Refs Ear() { return NumberedIds("RE", 35); }

// The 134-point side model: model points 0-51 are the named points of the
// side slots in slot order, 52-86 the ear, 87-133 the profile contour.
Refs SideModel() {
  Refs out;
  AddNames(out, {"FT", "FB", "FR1", "FR3", "FR4", "FR5"});
  AddRange(out, "S", 1, 13);
  AddNames(out, {"FHR", "EAR1", "EAR2", "EAR3", "EAR4", "EAR5", "EAR6", "EYR1", "EYR2", "EYR3",
                 "MR", "NR3", "NR4", "BR", "DCHN", "ADAM", "S8.5", "ROR0", "ROR4", "RCR0", "RCR1",
                 "RCHB", "RCHN", "RCHM", "RJMI", "S9.5", "S6.5", "CHPT", "RBC", "RCR2", "ROR5",
                 "ROR6", "RCHC"});
  Append(out, Ear());
  Append(out, Profile(1, 47));
  return out;
}

// The outline model: the middle line from the back of the neck over the
// head to the brow ("S1" to "S7", with "FT" after "S4"), the jaw from below
// the ear to the chin with "FR1" at 12, then the profile contour from 15.
Refs Outline() {
  Refs out;
  AddNames(out, {"S1", "S2", "S3", "S4", "FT", "S5", "S6", "S7", "JW6", "JW7", "JW8", "JW9", "FR1",
                 "JW10", "JW11"});
  Append(out, Profile(1, 47));
  return out;
}

// The prior-map part: the middle line from the back of the neck over the
// back of the head to "FT" (17 places), then the profile contour from the
// nose bridge ("DN8") to the throat.
Refs PriorPart() {
  Refs out;
  AddNames(out, {"S1", "S102", "S104", "S106", "S2", "S202", "S204", "S206", "S3", "S302", "S304",
                 "S306", "S4", "S401", "S402", "S403", "FT"});
  Append(out, Profile(8, 47));
  return out;
}

}  // namespace

const std::vector<ModelPointRef>& SideModelPoints(ModelPointList list) {
  static const Refs upper = Profile(1, 23), lower = Profile(12, 47), ear = Ear(),
                    model = SideModel(), outline = Outline(), prior = PriorPart();
  switch (list) {
    case ModelPointList::kSideUpperProfile: return upper;
    case ModelPointList::kSideLowerProfile: return lower;
    case ModelPointList::kSideEar: return ear;
    case ModelPointList::kSideModel: return model;
    case ModelPointList::kSideOutline: return outline;
    default: break;
  }
  return prior;
}

}  // namespace synth
