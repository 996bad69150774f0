#include "launcher/core/misc_thread.h"

#include "base/thread_registry.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/update/later_states.h"
#include "launcher/update/state.h"

MiscThread::MiscThread(LauncherData& model, LauncherHooks hooks)
    : zbase::FrameworkThread("MiscThread"), model_(model), hooks_(std::move(hooks)) {}

MiscThread::~MiscThread() { Stop(); }

void MiscThread::Init() {
  // A machine with a gap in its table would stop at the first check that needs it.
  if (model_.RunsUpdateMachine()) RequireCompleteLaterStates();
  ThreadRegistry::Register(kMiscThreadId);
  model_.InitUpdateState();
  model_.stateMachineStarted = false;
  ThreadRegistry::PostPeriodicTask(kMiscThreadId, BindWeak([this] { OnWorkerTick(); }),
                                   zbase::TimeDelta::FromMicroseconds(kTickMicroseconds), -1);
}

void MiscThread::CleanUp() {
  model_.ResetUpdateState();
  ThreadRegistry::Unregister();
}

void MiscThread::OnWorkerTick() {
  // Every run begins with the launcher's own update check.
  if (!model_.stateMachineStarted.exchange(true)) {
    if (std::unique_ptr<State> prepare = model_.MakePrepareState(kLauncherStage)) {
      model_.ChangeState(std::move(prepare));
    } else {
      // The main button waited for this check; without one it is free now.
      model_.NotifyMainWindow(LauncherMessage::RefreshGameButton, 0, 0);
    }
  }
  model_.TickStates();
  CallHook(hooks_.pumpDownloads);
}
