/*
 * Copies a date and time and moves it to and from its tagged record. write and read go through the
 * fields in the same order, seconds first and year last, so a change to one list needs the same
 * change in the other.
 */
#include "scenegraph/time_record.h"

#include <initializer_list>

void QVSG_TIME::copy(const QVSG_TIME& other) {
  second = other.second;
  minute = other.minute;
  hour = other.hour;
  day = other.day;
  month = other.month;
  year = other.year;
}

int QVSG_TIME::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  stream.writeUInt(MakeTag("T?  "));
  stream.newLine(0);
  // 31 December 2020 goes out as day 30 and month 11, one byte each, then year 2020.
  for (uint8_t field : {second, minute, hour, day, month}) {
    stream.writeUChar(field);
    stream.newLine(0);
  }
  stream.writeInt(year);
  stream.newLine(0);
  stream.endBlock(0);
  return kReadOk;
}

int QVSG_TIME::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != MakeTag("T?  ")) return kReadUnexpectedTag;
  for (uint8_t* field : {&second, &minute, &hour, &day, &month}) stream.readUChar(field);
  stream.readInt(&year);
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}
