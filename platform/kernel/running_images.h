// Windows holds the program file of a running process: it can be neither deleted nor opened for
// writing (renaming it is allowed) until the last process running it has ended. Linux holds
// nothing, so the stand-in looks for the file among the program images of the host's processes
// (/proc/<pid>/exe). Only a file that a process could run (one with an execute bit, which every
// started program has, platform/kernel/processes.cpp) is looked for.
//
// The check makes no allocation and no call that is unsafe in a child process forked from a
// process with threads.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// True when the file (as stat describes it) is the program image of a running process other
// than `ignored` (a process forked from the program still runs its image; 0: none ignored).
bool IsRunningImage(const struct stat& info, pid_t ignored = 0);

}  // namespace platform
