// Work done when a thread of the stand-in ends, before its handle is signalled: whoever waits
// for the thread sees everything it owned (its message queue, its windows) already gone, as
// on Windows. Threads the stand-in did not start (the process's first thread, std::thread)
// clean up in their thread-local destructors instead.
#pragma once

namespace platform {

// Adds a hook run on every ending thread started with _beginthreadex; hooks stay for the
// process's life. Adding the same hook twice runs it once.
void AddThreadEndHook(void (*hook)());
void RunThreadEndHooks();

}  // namespace platform
