/*
 * Runs the launcher's MainThread on a thread of its own so that a test can watch it from outside.
 * Start installs the hooks, launches the thread and blocks until CreateMainWindow, called on the
 * UI thread, signals windowReady_; then it waits for the UI and worker threads to go idle. Exit
 * posts WM_CLOSE, whose handler ends the UI loop, and joins. The threads share a journal guarded
 * by lock_.
 */
#include "tests/launcher_core/launcher_run.h"

#include <gtest/gtest.h>

#include "launcher/core/launcher_message.h"
#include "launcher/core/main_thread.h"
#include "platform/testing/blocked_threads.h"

namespace launchertest {
namespace {

constexpr const wchar_t* kWindowClass = L"TestLauncherMainWindow";

}  // namespace

// Manual reset, initially unset: once the window exists the event stays signalled.
LauncherRun::LauncherRun() : windowReady_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  modelHooks.initDownloadManager = [this] { Note("worker start"); };
  modelHooks.stopDownloadManager = [this] { Note("worker end"); };
  modelHooks.makePrepareState = [this](int32_t stage) -> std::unique_ptr<State> {
    ++launcherChecks;
    return testsupport::MakeState(states, "prepare " + std::to_string(stage), kPrepareStateId, stage);
  };
  hooks.pumpDownloads = [this] { ++pumps; };
  hooks.createMainWindow = [this] { CreateMainWindow(); };
}

LauncherRun::~LauncherRun() {
  // The run must be over before the event and the successor states it uses go away.
  if (thread_.joinable()) Exit();
  CloseHandle(windowReady_);
  SetLaterStates({});
}

void LauncherRun::Start() {
  // Wraps a copy, so modelHooks stays as the test set it. The wrapper runs on the worker, which is
  // how its thread id is learned.
  ModelHooks installed = modelHooks;
  // The worker's identity, for the waits on its loop.
  installed.initDownloadManager = [this, first = modelHooks.initDownloadManager] {
    workerThread = GetCurrentThreadId();
    if (first) first();
  };
  model.SetHooks(installed);
  // The worker runs the machine only with its whole table of successors.
  SetLaterStates(testsupport::RecordingLaterStates(states));
  thread_ = std::thread([this] {
    MainThread mainThread(model, hooks);
    mainThread.RunOnCurrentThread(zbase::MessageLoop::kUI);
    // Reached only when the UI loop has quit, but before mainThread is destroyed.
    Note("ui end");
  });
  ASSERT_EQ(WaitForSingleObject(windowReady_, 60000), WAIT_OBJECT_0);
  WaitUntilIdle();
}

void LauncherRun::Exit() {
  PostMessageW(mainWindow_, WM_CLOSE, 0, 0);
  thread_.join();
}

void LauncherRun::WaitUntilIdle() const {
  // Both ids are recorded during the start, so this is meaningful only after it.
  ASSERT_TRUE(platform::testing::WaitUntilThreadBlocked(uiThread));
  ASSERT_TRUE(platform::testing::WaitUntilThreadBlocked(workerThread));
}

std::vector<std::string> LauncherRun::Journal() const {
  std::lock_guard<std::mutex> guard(lock_);
  return journal_;
}

void LauncherRun::Note(std::string entry) {
  std::lock_guard<std::mutex> guard(lock_);
  journal_.push_back(std::move(entry));
}

void LauncherRun::CreateMainWindow() {
  // Window classes belong to the process and a second registration of the name would fail, so all
  // runs share this one.
  static bool registered = [] {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &MainWindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW(&windowClass) != 0;
  }();
  ASSERT_TRUE(registered);
  uiThread = GetCurrentThreadId();
  HWND window = CreateWindowExW(0, kWindowClass, L"Launcher", 0, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
  ASSERT_NE(window, nullptr);
  model.SetMainWindow(window);
  mainWindow_ = window;
  Note("main window");
  // Signalled last, so that Start finds the window handle and the UI thread id already stored.
  SetEvent(windowReady_);
}

LRESULT CALLBACK LauncherRun::MainWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
  // The first chance to attach the run passed to CreateWindowExW; messages that arrive earlier
  // find no run and get default handling.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* run = reinterpret_cast<LauncherRun*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!run) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case LauncherMessage::UiTick:
      ++run->uiTicks;
      return 0;
    case WM_CLOSE:
      // The model forgets the window before it is destroyed, so it does not keep a dead handle.
      run->model.SetMainWindow(nullptr);
      DestroyWindow(window);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace launchertest
