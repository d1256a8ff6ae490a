/*
 * Runs a stored routine and then an optional completion routine inside the caller's own call to
 * Run; SetCompletion has to follow Init, because Init clears the completion pair.
 */
#include "api/qv_thread.h"

QVThread::~QVThread() {
  routine_ = nullptr;
  argument_ = nullptr;
  completion_ = nullptr;
  completionArgument_ = nullptr;
  finished_ = 0;
}

void QVThread::Init(Routine routine, void* argument, int32_t, int32_t, int32_t) {
  routine_ = routine;
  argument_ = argument;
  completion_ = nullptr;
  completionArgument_ = nullptr;
  finished_ = 0;
}

void QVThread::SetCompletion(Routine routine, void* argument) {
  completion_ = routine;
  completionArgument_ = argument;
}

void QVThread::Run() {
  if (routine_ != nullptr) routine_(argument_);
  if (completion_ != nullptr) completion_(completionArgument_);
  finished_ = 1;
}
