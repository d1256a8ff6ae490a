// The template heads, hair models and glasses models of the sample data set:
// head files written with the scene graph's own writer.
#pragma once

#include <string>

#include "make-sample-data/sample_data_set.h"

// Adds the head templates "HQUG", "HQUF" and "HMAT", the hair models and the
// glasses models.
bool AddSampleTemplates(SampleDataSet& set, std::string& error);
