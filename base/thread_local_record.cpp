/*
 * Gives each thread its own record pointer through one process-wide slot. Only the pointer is
 * stored; nothing here creates or deletes a record.
 */
#include "base/thread_local_record.h"

#include "base/thread_local_pointer.h"

namespace zbase {
namespace {

const ThreadLocalPointer<ThreadLocalRecord>& RecordSlot() {
  static auto* slot = new ThreadLocalPointer<ThreadLocalRecord>;  // lives until the process ends
  return *slot;
}

}  // namespace

ThreadLocalRecord* CurrentThreadRecord() { return RecordSlot().Get(); }

void SetCurrentThreadRecord(ThreadLocalRecord* record) { RecordSlot().Set(record); }

}  // namespace zbase
