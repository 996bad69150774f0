// The real engine: one Chromium process ("chromium-headless-shell" from Debian) per library
// start, driven over its DevTools protocol (devtools_connection.h). Each view is a page
// target with a session of its own; its frames come from the screencast (JPEG while the page
// changes, one PNG once it has settled, which keeps transparency), diffed into dirty
// rectangles. Pop-ups are reported and never opened (the process runs with
// --block-new-web-contents), dialogs and request questions wait for the library's answer,
// and what the protocol has no events for comes from the page script through the binding.
//
// Threads: events are handled in order on the engine's own thread, which may wait for the
// browser's answers; input is sent at once from the calling thread; page calls wait on the
// render thread. A browser that dies is started again and every view is made anew.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/cef/chromium/devtools_connection.h"
#include "platform/cef/engine.h"

namespace cefstub {

// The browser program; CORVANTH_CHROMIUM names another one (tests use a missing one).
inline constexpr const char* kChromiumExecutable = "/usr/lib/chromium/chromium-headless-shell";
inline constexpr const char* kChromiumVariable = "CORVANTH_CHROMIUM";

class ChromiumEngine : public Engine {
 public:
  ChromiumEngine();
  ~ChromiumEngine() override;

  bool Start(EngineEvents* events, const EngineStart& start) override;
  void Stop() override;

  void CreateView(ViewId view, const ViewSpec& spec) override;
  void CloseView(ViewId view) override;
  void Navigate(ViewId view, const std::string& frameKey, const std::string& url) override;
  void Reload(ViewId view) override;
  void StopLoad(ViewId view) override;
  void GoBack(ViewId view) override;
  void GoForward(ViewId view) override;
  void ExecuteScript(ViewId view, const std::string& frameKey, const std::string& code) override;
  void Resize(ViewId view, int width, int height) override;
  void SetHidden(ViewId view, bool hidden) override;
  void Invalidate(ViewId view) override;
  void SetFocus(ViewId view, bool focus) override;
  void MouseMove(ViewId view, int x, int y, uint32_t modifiers, bool leave) override;
  void MouseClick(ViewId view, int x, int y, uint32_t modifiers, cef_mouse_button_type_t button, bool up,
                  int clickCount) override;
  void MouseWheel(ViewId view, int x, int y, uint32_t modifiers, int deltaX, int deltaY) override;
  void Key(ViewId view, const CefKeyEvent& event) override;
  void CaptureLost(ViewId view) override;
  PageCallResult CallPage(ViewId view, int contextId, const Json::Value& call) override;

  // The running browser's process id (its process group), -1 when none.
  pid_t BrowserProcess() const;

 private:
  struct View;
  using Clock = std::chrono::steady_clock;

  // The engine thread.
  void Post(std::function<void()> task);
  void Run();
  bool Launch();
  void Restart();
  void OnEvent(const std::string& method, const Json::Value& params, const std::string& sessionId);
  void HandleEvent(const std::string& method, const Json::Value& params, const std::string& sessionId);
  void SetUpView(ViewId id, const ViewSpec& spec);
  void HandleFrame(const std::shared_ptr<View>& view, const Json::Value& params);
  void HandleScreenshot(const std::shared_ptr<View>& view, bool forced);
  void ShowCapture(const std::shared_ptr<View>& view, const std::string& data, bool forced, uint64_t serial);
  // Sends the view's size to the browser and draws it anew at that size.
  void ApplySize(const std::shared_ptr<View>& view);
  // True when the picture was shown (it changed, or `forced`).
  bool EmitPixels(const std::shared_ptr<View>& view, const std::string& image, bool forced, bool screencast = false);
  void ReportLoadingState(const std::shared_ptr<View>& view, bool loading);
  void HandleRequestPaused(const std::shared_ptr<View>& view, const Json::Value& params);
  void HandleBinding(const std::shared_ptr<View>& view, const Json::Value& params);
  void NavigateHistory(const std::shared_ptr<View>& view, int step);
  void StartScreencast(const std::shared_ptr<View>& view);

  std::shared_ptr<DevToolsConnection> connection() const;
  std::shared_ptr<View> FindView(ViewId id) const;
  std::shared_ptr<View> ViewOfSession(const std::string& sessionId) const;
  // Sends a command to the view's page once it exists; dropped otherwise.
  void SendToView(ViewId id, const std::string& method, Json::Value params);

  EngineEvents* events_ = nullptr;
  EngineStart start_;

  mutable std::mutex lock_;
  std::shared_ptr<DevToolsConnection> connection_;
  std::map<ViewId, std::shared_ptr<View>> views_;
  std::map<std::string, Json::Value> waitingFrames_;  // by session: the newest undecoded frame
  // A page target asked for as the browser starts, so its renderer starts alongside the
  // browser rather than after the first view's round trips: the first view takes it (its
  // id, empty when the browser made none).
  std::shared_future<std::string> spareTarget_;
  int restarts_ = 0;

  std::mutex queueLock_;
  std::condition_variable queueWake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace cefstub
