// The record a loop keeps for each posted task.
#pragma once

#include <cstdint>

#include "base/task.h"
#include "base/time_delta.h"

namespace zbase {

struct QueuedTask {
  // A record due `delay` from now on the loop clock; a delay of exactly 0 makes an immediate
  // task, any other delay (also a negative one) a delayed task.
  static QueuedTask Make(Task task, TimeDelta delay, bool mayNest);

  // Microseconds on the loop clock (NowMicros); 0 runs the task as soon as possible.
  int64_t dueTime = 0;
  // Given when the task enters the loop's delayed heap; orders tasks with equal due times.
  int32_t sequence = 0;
  // False for a top-level task, which runs only in the outermost run of its loop.
  bool mayNest = true;
  Task task;

  // The delayed-task order: earlier due time first, then the lower sequence.
  bool operator<(const QueuedTask& other) const {
    if (dueTime != other.dueTime) return dueTime < other.dueTime;
    return sequence < other.sequence;
  }
};

}  // namespace zbase
