// The trained model files of the sample data set: the guided main model
// ("90007"), the front example set ("90006"), the side model files
// ("90009" guided, "90012" automatic), the side example set ("90005") and
// the profile locator's data ("90016", "90017"), trained by the model
// trainers on rendered synthetic persons.
#pragma once

#include <string>

#include "make-sample-data/sample_data_set.h"

// Persons the sample set's models are trained on by default: enough for
// models that find the features on held-out persons, few enough that the
// set is made in seconds. More make better models (make-sample-data
// --renders N).
//
// Which persons are drawn matters as much as how many: the automatic front
// models of persons 1-24 bring the 74-point search within 1.5 px on 81.5 /
// 79.5 % of eval-models' renders (seeds 1000000-199 / 1000200-399), those
// of persons 500001-500024 on 73.5 / 73.0 %, those of persons 1-48 on 82.0
// / 81.5 %; the automatic front analysis puts all nine guide points within
// 0.08 D on 97 / 97, 96 / 91 and 96 / 93 of eval-front's 100 (seeds
// 1000000-99 / 1000100-199). So a training change that moves these figures
// by two or three points has not been shown to help or harm until it is
// measured on a second draw of persons.
constexpr int kSampleModelRenders = 24;

// Adds the model files, trained on renders persons; where trainedFrom names
// the directory of a set made earlier, its model files instead, untrained,
// so that the rest of the set is remade in seconds where training takes
// long (under an emulator, say).
bool AddSampleModels(SampleDataSet& set, int renders, const std::string& trainedFrom,
                     std::string& error);

// The side models take half as many persons (at least 3): a right profile
// costs as much as a front picture, and the set is made in CI many times.
int SampleSideRenders(int renders);
