/*
 * Paces a transfer by computing when the bytes accepted since the start, plus the new ones, fall
 * due.
 */
#include "launcher/download/transfer_meter.h"

#include <windows.h>

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

int64_t NowMicros() {
  LARGE_INTEGER count;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  // Whole seconds and the remainder are scaled separately, so a large counter value is not
  // multiplied by a million and overflowed.
  return count.QuadPart / frequency.QuadPart * kMicrosPerSecond +
         count.QuadPart % frequency.QuadPart * kMicrosPerSecond / frequency.QuadPart;
}

}  // namespace

void TransferMeter::Start(int64_t bytesPerSecond) {
  bytesPerSecond_ = bytesPerSecond;
  Restart();
}

void TransferMeter::Restart() {
  startMicros_ = NowMicros();
  taken_ = 0;
  holding_ = false;
}

bool TransferMeter::Admit(int64_t bytes) {
  if (bytesPerSecond_ <= 0) return true;
  // At 1000 bytes per second with 500 taken, 250 more are due 750000 microseconds after the start.
  // Refused bytes are not counted, so they must be offered again.
  const int64_t due = startMicros_ + (taken_ + bytes) * kMicrosPerSecond / bytesPerSecond_;
  if (NowMicros() < due) {
    dueMicros_ = due;
    holding_ = true;
    return false;
  }
  taken_ += bytes;
  holding_ = false;
  return true;
}

bool TransferMeter::IsDue() const { return holding_ && NowMicros() >= dueMicros_; }
