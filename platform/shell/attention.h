// How the stand-in's sounds end: nobody listens on the headless desktop, so a synchronous
// PlaySoundW ends at once, unless a test holds sounds to see who would wait for one.
#pragma once

#include <cstddef>

namespace platform::shell {

// While held, a synchronous PlaySoundW blocks its caller until the hold is released.
void HoldSynchronousSounds(bool held);
// The synchronous sounds whose callers are blocked now.
size_t SynchronousSoundsPlaying();

}  // namespace platform::shell
