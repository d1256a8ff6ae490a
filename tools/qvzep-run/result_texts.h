// Names and meanings of the results of QVZEP, for messages to the user.
#pragma once

struct ResultText {
  const char* name;
  const char* meaning;
};

// The text of a result; an unknown value gets a generic text.
ResultText DescribeResult(int result);
