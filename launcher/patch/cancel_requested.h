// The launcher's request to stop long work on the worker thread: the UI thread sets it when the
// launcher is told to exit, applying an update clears it when it begins, and the streaming patch
// applier stops within one chunk once it finds it set. Atomic because the two threads share it
// without a lock.
#pragma once

#include <atomic>

inline std::atomic<bool> CancelRequested{false};
