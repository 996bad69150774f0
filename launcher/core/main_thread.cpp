#include "launcher/core/main_thread.h"

#include "base/async_modal_runner.h"
#include "base/text_encoding.h"
#include "base/thread_local_record.h"
#include "base/thread_registry.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"

namespace {

// Where the UI framework finds its files, relative to the working directory.
constexpr const wchar_t* kResourceFolder = L"resources\\";
constexpr const wchar_t* kThemeFolder = L"themes\\default";

}  // namespace

MainThread::MainThread(LauncherData& model, LauncherHooks hooks)
    : zbase::FrameworkThread("MainThread"), model_(model), hooks_(std::move(hooks)) {}

MainThread::~MainThread() {
  Stop();
  miscThread.reset();
}

void MainThread::Init() {
  model_.LoadAll();
  ThreadRegistry::Register(kMainThreadId);

  // The worker's start (its version reading, the download manager) is complete before the UI
  // framework starts: Start returns once MiscThread::Init has.
  miscThread.reset();
  miscThread = std::make_unique<MiscThread>(model_, hooks_);
  miscThread->Start();

  std::wstring languageCode;
  Utf8ToWide(model_.Settings().languageCode.c_str(), languageCode);
  model_.OpenResourceZip();
  CallHook(hooks_.initializeUi, kResourceFolder, kThemeFolder, languageCode);
  model_.LoadThemeConfig();

  ThreadRegistry::PostPeriodicTask(kMainThreadId, BindWeak([this] { OnUiTick(); }),
                                   zbase::TimeDelta::FromMicroseconds(kTickMicroseconds), -1);
  CallHook(hooks_.createMainWindow);
}

void MainThread::CleanUp() {
  // A folder dialog still open is a window of the UI framework on a thread of its own: both end
  // before the framework does.
  zav_comp::AsyncModalRunnerManager::CancelOpenDialogs();
  CallHook(hooks_.shutdownUi);
  CallHook(hooks_.stopDownloads);

  // The worker finishes the task it is running, then ends the transfers and the states.
  if (miscThread) miscThread->Stop();
  miscThread.reset();
  // Only now: the worker may have changed the install statistics up to its end.
  model_.WriteInstallLog();

  if (zbase::ThreadLocalRecord* record = zbase::CurrentThreadRecord()) record->quitRequested = true;
  ThreadRegistry::Unregister();

  const bool handOff = model_.newLauncherExe || model_.cefUpdatePending || model_.fontUpdatePending;
  if (!handOff) return;
  // The copy puts new fonts in place only where the installed ones are gone; they go also when
  // the restart prompt has started the copy already (it waits for this process to end).
  if (model_.fontUpdatePending) CallHook(hooks_.removeLauncherFonts);
  if (model_.replaceModeStarted.exchange(true)) return;
  CallHook(hooks_.restartIntoReplaceMode, model_.newLauncherExe.load());
}

void MainThread::OnUiTick() { model_.NotifyMainWindow(LauncherMessage::UiTick, 0, 0); }
