// The launcher's run after its working directory is set: the command-line verbs, the single
// instance, the browser platform around the UI thread's run, and the exit code.
#pragma once

#include <windows.h>

#include "launcher/core/launcher_hooks.h"

class LauncherData;

// Runs the launcher on the calling thread, which becomes the UI thread, and returns 0 on every
// path that returns:
// 1. the verbs: a publishing verb does its job and ends here, "replace" hands over and ends;
//    the override verbs set their overrides;
// 2. a second instance brings up the running one and ends;
// 3. the browser platform starts when its folder is there;
// 4. MainThread runs until the main window has closed and its clean-up has run;
// 5. the browser platform is shut down when it was started.
int RunLauncherProcess(LPCWSTR commandLine, LauncherData& model, const LauncherHooks& hooks);
