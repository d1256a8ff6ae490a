// What qvh-dump prints about a head file, for tests that read back the head
// a job wrote.
#pragma once

#include <string>

namespace qvzep_test {

// qvh-dump's report of the head file in memory (its reading and its report,
// run in this process); empty when the file does not read.
std::string HeadReport(const void* head, int length);

// The report without what differs between two runs of the same job: the
// file's name and size (its compressed size varies with the time stamp)
// and its creation time.
std::string ReportWithoutFileAndTime(const std::string& report);

}  // namespace qvzep_test
