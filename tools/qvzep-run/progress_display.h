// The progress callback of qvzep-run: a progress bar on the terminal, a line
// for each wait of the job for a late value, and the hand-over of those
// values (QVZEP_LiveUpdate), asked for on the terminal when needed.
#pragma once

#include "options.h"

// The preferences whose late values the display hands to the job; null for
// none. Call before the job.
void SetLateValues(const Preferences* prefs);

// Whether the bar is drawn (default: on a terminal); off when other lines
// go to the terminal while the job runs.
void ShowBar(bool shown);

// The callback given to QVZEP_Init.
int ShowProgress(int code);

// Ends the bar's line, so that other text can follow.
void EndProgressLine();

// Closes the bar when the job has returned: filled and "done" when it
// succeeded, "failed" where it stopped otherwise.
void FinishProgress(bool succeeded);
