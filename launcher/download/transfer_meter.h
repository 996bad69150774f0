// Holds one transfer to a byte rate. libcurl's own receive limit lets a fast link overshoot
// it many times over (a ranged answer that the socket already holds is read at once), so
// the manager meters what it accepts instead: a chunk is taken only once the rate allows all
// bytes so far, and the transfer holds still until then.
//
// Times come from the platform's performance counter.
#pragma once

#include <cstdint>

class TransferMeter {
 public:
  // Meters from now at `bytesPerSecond`; 0 lets everything through.
  void Start(int64_t bytesPerSecond);
  // Meters anew from now at the same rate, forgetting what was taken (after a pause, which
  // must not turn into a burst).
  void Restart();

  // True, counting them, when `bytes` more fit the rate now; false, and holding, when not.
  bool Admit(int64_t bytes);
  // Holding, and the rate allows the held bytes by now.
  bool IsDue() const;
  // The held transfer goes on.
  void Release() { holding_ = false; }

 private:
  int64_t bytesPerSecond_ = 0;
  int64_t startMicros_ = 0;
  int64_t taken_ = 0;
  int64_t dueMicros_ = 0;
  bool holding_ = false;
};
