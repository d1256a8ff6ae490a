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
// Which persons are drawn matters as much as how many. The automatic front
// models bring the 74-point search within 1.5 px on eval-models' renders
// 1000000-199 on 81.5 % trained on persons 1-24 (79.5 % on 1000200-399),
// on 77.0, 74.5, 82.5 and 73.5 % trained on persons 100001-100024,
// 200001-200024, 300001-300024 and 500001-500024, and on 82.0 and 80.5 %
// trained on persons 1-48 and 500001-500048; the automatic front analysis
// puts all nine guide points within 0.08 D on 97 / 97 of eval-front's 100
// (seeds 1000000-99 / 1000100-199) from persons 1-24, 96 / 91 from
// 500001-500024 and 96 / 93 from 1-48. So a training change that moves
// these figures by two or three points has not been shown to help or harm
// until it is measured on other draws of persons. More persons do not
// lift the 74-point figure past where the sample set's draw already is:
// 82.0, 80.5, 81.5 and 83.0 % trained on persons 1-48, 500001-500048,
// 100001-100048 and 300001-300048, 81.5 and 82.0 % on persons 1-96 and
// 500001-500096 (the lower outlines' slide along the outline stays); and
// the side models of 24 to 48 persons bring the upper profile search
// (eval-contour, 50 renders) to 39-42 on the line against the set's 38.
// These were measured before the heads' forehead was made upright, the
// jaw's shadow was ended under the ear and the cheekbone was made a ridge;
// on today's heads the sample set's draw gives 79.5 / 80.0 % (74-point),
// 97 of 100 (seeds 1000000-99) and 36 of 50 on the line.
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
