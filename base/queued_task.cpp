/*
 * Turns a relative delay into an absolute due time, counted from the moment the record is made.
 */
#include "base/queued_task.h"

#include "base/clock.h"

namespace zbase {

QueuedTask QueuedTask::Make(Task task, TimeDelta delay, bool mayNest) {
  QueuedTask record;
  if (!delay.IsZero()) record.dueTime = NowMicros() + delay.InMicroseconds();
  record.mayNest = mayNest;
  record.task = std::move(task);
  return record;
}

}  // namespace zbase
