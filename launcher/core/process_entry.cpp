/*
 * Decides how far a start goes: a job verb returns before the single-instance claim, so it also
 * works beside an open launcher, and a start that fails the claim never reaches the browser
 * platform or the model's loading.
 */
#include "launcher/core/process_entry.h"

#include "launcher/core/command_line_verbs.h"
#include "launcher/core/main_thread.h"
#include "launcher/core/single_instance.h"

int RunLauncherProcess(LPCWSTR commandLine, LauncherData& model, const LauncherHooks& hooks) {
  const CommandLineVerb verb = ReadCommandLineVerb(commandLine);
  switch (verb.kind) {
    case CommandLineVerb::Kind::kMakeVersion:
      CallHook(hooks.makeLauncherVersionMap, verb.arguments[0]);
      return 0;
    case CommandLineVerb::Kind::kMakeDependenceVersion:
      CallHook(hooks.makeDependenceVersionMap, verb.arguments[0]);
      return 0;
    case CommandLineVerb::Kind::kReplace:
      CallHook(hooks.replaceLauncher, verb.arguments[0], verb.arguments[1], verb.arguments[2]);
      return 0;
    case CommandLineVerb::Kind::kNormalStart:
      break;
  }

  if (!ClaimSingleInstance()) {
    RaiseRunningInstance();
    return 0;
  }

  // A missing start hook counts as not started, so the stop hook is called only after a start that
  // answered true.
  const bool browserStarted = hooks.startBrowserPlatform && hooks.startBrowserPlatform();
  {
    // The block destroys the thread object, and with it a worker that is left, before the browser
    // platform shuts down.
    MainThread mainThread(model, hooks);
    mainThread.RunOnCurrentThread(zbase::MessageLoop::kUI);
  }
  if (browserStarted) CallHook(hooks.stopBrowserPlatform);
  return 0;
}
