#include "progress_display.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "qvzep.h"

namespace {

constexpr int kBarWidth = 40;
// The bar fills toward its end as steps come in; the job's end fills it.
constexpr int kStepsToHalfBar = 40;

const Preferences* LatePrefs = nullptr;
int Steps = 0;
bool LineOpen = false;
bool BarShown = true;

bool Terminal() {
  static const bool terminal = isatty(STDERR_FILENO) != 0;
  return terminal;
}

enum class BarState { Working, Done, Failed };

void DrawBar(BarState state) {
  if (!Terminal() || !BarShown) return;
  const int filled = state == BarState::Done
                         ? kBarWidth
                         : kBarWidth * Steps / (Steps + kStepsToHalfBar);
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(kBarWidth - filled), '.');
  const char* label = state == BarState::Done     ? "done   "
                      : state == BarState::Failed ? "failed "
                                                  : "working";
  std::fprintf(stderr, "\r[%s] %s %d steps", bar.c_str(), label, Steps);
  std::fflush(stderr);
  LineOpen = state == BarState::Working;
  if (!LineOpen) std::fputc('\n', stderr);
}

void Say(const char* text) {
  EndProgressLine();
  std::fprintf(stderr, "%s\n", text);
}

// Asks for one value on the terminal until it is accepted; false on the end
// of the input or an interrupted read.
bool Ask(PreferenceKind kind, const char* question, Preferences& prefs) {
  for (;;) {
    std::fprintf(stderr, "%s: ", question);
    std::fflush(stderr);
    char line[256];
    if (std::fgets(line, sizeof line, stdin) == nullptr) {
      std::fputc('\n', stderr);
      return false;
    }
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
      text.pop_back();
    }
    if (ParsePreferenceValue(kind, text, prefs)) return true;
    std::fprintf(stderr, "\"%s\" is not accepted; see --help\n", text.c_str());
  }
}

struct Question {
  PreferenceKind kind;
  Preference Preferences::*slot;
  const char* text;
};

// Fills the values that are to be asked for; false when the user gave none.
bool AskAll(const Question* questions, size_t count, Preferences& prefs) {
  for (size_t i = 0; i < count; ++i) {
    const Preference& p = prefs.*(questions[i].slot);
    if (p.later && p.ask && !Ask(questions[i].kind, questions[i].text, prefs)) return false;
  }
  return true;
}

void HandPersonData() {
  Say("The job waits for the gender and age.");
  Preferences prefs = *LatePrefs;
  const Question questions[] = {
      {PreferenceKind::Gender, &Preferences::gender, "gender code (0 or 1)"},
      {PreferenceKind::Age, &Preferences::age, "age (child or adult)"},
  };
  if (!AskAll(questions, sizeof questions / sizeof questions[0], prefs)) {
    Say("No value given: stopping the job.");
    QVZEP_Interrupt();
    return;
  }
  UserPrefs update = prefs.Final();
  update.hairCode = ZEP_HAIR_LATER;  // the accessories are handed over at their own wait
  update.specsCode = ZEP_SPECS_LATER;
  QVZEP_LiveUpdate(nullptr, &update);
}

void HandAccessories() {
  Say("The job waits for the hair and glasses.");
  Preferences prefs = *LatePrefs;
  const Question questions[] = {
      {PreferenceKind::Hair, &Preferences::hair, "hair style code"},
      {PreferenceKind::HairColour, &Preferences::hairColour, "hair colour (-1..3 or R,G,B)"},
      {PreferenceKind::Glasses, &Preferences::glasses, "glasses style code"},
      {PreferenceKind::FrameColour, &Preferences::frameColour, "frame colour (-1..2)"},
  };
  if (!AskAll(questions, sizeof questions / sizeof questions[0], prefs)) {
    Say("No value given: stopping the job.");
    QVZEP_Interrupt();
    return;
  }
  UserPrefs update = prefs.Final();
  update.sexCode = ZEP_SEX_LATER;  // handed over at the person-data wait
  update.ageCode = ZEP_AGE_LATER;
  QVZEP_LiveUpdate(nullptr, &update);
}

}  // namespace

void SetLateValues(const Preferences* prefs) { LatePrefs = prefs; }

void ShowBar(bool shown) { BarShown = shown; }

int ShowProgress(int code) {
  switch (code) {
    case 40:
      Say("The job waits for the side photo.");
      break;
    case 60:
      if (LatePrefs != nullptr) HandPersonData();
      break;
    case 80:
      if (LatePrefs != nullptr) HandAccessories();
      break;
    case 100:
      // The job reports its end whether it succeeded or not; the bar is
      // closed by FinishProgress, which knows the result.
      break;
    default:
      ++Steps;
      DrawBar(BarState::Working);
      break;
  }
  return 0;
}

void EndProgressLine() {
  if (LineOpen) {
    std::fputc('\n', stderr);
    LineOpen = false;
  }
}

void FinishProgress(bool succeeded) {
  if (Steps == 0 && !LineOpen) return;
  DrawBar(succeeded ? BarState::Done : BarState::Failed);
}
