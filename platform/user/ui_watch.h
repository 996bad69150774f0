// A record of how promptly each thread of the process looks at its message queue, for the
// benchmark of the main window's answer during a download (CORVANTH_UI_WATCH=FILE). It tells a
// stall of the program apart from slow delivery in the stand-in:
//   busy      the thread stayed away from its queue (running the program's own code) this long;
//   posted    a posted message waited this long between its post and its retrieval;
//   answer    the thread waited this long for the answer to a message it sent elsewhere (posted
//             messages wait meanwhile);
//   send      a message sent from another process: its way through the receiver (waiting for
//             the kernel lock), its wait in the queue until the thread took it, and its handling.
// Only stretches of at least 4 ms are written, one line each, with the monotonic clock's time in
// nanoseconds and the thread id first. Nothing is measured when the variable is unset.
#pragma once

#include <windows.h>

#include <cstdint>

namespace platform::user::watch {

bool Enabled();
// CLOCK_MONOTONIC in nanoseconds (steady_clock of another process reads the same clock).
uint64_t Now();

// The calling thread enters a retrieval or a wait on its queue, and leaves it.
void EnterQueue();
void LeaveQueue();
// The calling thread is at its queue for this object's life.
class QueueVisit {
 public:
  QueueVisit() { EnterQueue(); }
  ~QueueVisit() { LeaveQueue(); }
  QueueVisit(const QueueVisit&) = delete;
  QueueVisit& operator=(const QueueVisit&) = delete;
};
// A posted message was taken off the queue.
void TakenPosted(const MSG& message);
// The thread waited from `began` to `ended` for the answer to a message it sent: its posted
// messages wait meanwhile.
void WaitedForAnswer(uint64_t began, uint64_t ended);
// A message from another process was answered: when the receiver accepted its connection, got
// the kernel lock, queued it, and when the window's thread began and ended handling it.
void AnsweredProcessSend(UINT message, uint64_t accepted, uint64_t locked, uint64_t queued, uint64_t delivering,
                         uint64_t answered);

}  // namespace platform::user::watch
