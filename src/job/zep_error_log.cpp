#include "job/zep_error_log.h"

ZEPErrorLog::ZEPErrorLog() : startClock_(std::clock()) {}

ZEPErrorLog::~ZEPErrorLog() = default;

void ZEPErrorLog::StartTimer(int32_t) {}

void ZEPErrorLog::StartTimer(const char*) {}

void ZEPErrorLog::LogElapsed(const char*, int32_t) {}
