// The real browser engine (Chromium over its DevTools pipe) behind the browser library:
// - engine start to the first page painted into the off-screen buffer (target: under 400 ms);
// - an animated page in an 800x450 off-screen browser: frames painted per second (target: at
//   least 50) and the time from a mouse press to the pixels that show it (target: under 40 ms).
#include <windows.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/framework_thread.h"
#include "base/message_loop_proxy.h"
#include "base/thread_registry.h"
#include "browser/browser_handler.h"
#include "browser/cef_manager.h"
#include "include/cef_app.h"
#include "platform/kernel/paths.h"

namespace {

using Clock = std::chrono::steady_clock;

class UiThread : public zbase::FrameworkThread {
 public:
  UiThread() : FrameworkThread("BenchUi") { Start(zbase::MessageLoop::kUI); }
  ~UiThread() override { Stop(); }

 protected:
  void Init() override { ThreadRegistry::Register(kMainThreadId); }
  void CleanUp() override { ThreadRegistry::Unregister(); }
};

// One painted frame: when it reached the buffer and the colour of the probe pixel.
struct Sample {
  Clock::time_point at;
  uint8_t blue = 0, green = 0, red = 0;
};

// The probe's colour as the page means it: the engine's frames are JPEG while the page moves,
// so a colour comes back near, not at, its value.
bool IsBlue(const Sample& sample) { return sample.blue > 180 && sample.green < 80 && sample.red < 80; }
bool IsBlack(const Sample& sample) { return sample.blue < 60 && sample.green < 60 && sample.red < 60; }

// Records every painted frame: when it came and the colour of the pixel at the probe.
class FrameWatch : public zav_comp::BrowserHandler::HandlerDelegate {
 public:
  void HandlePaint(CefRefPtr<CefBrowser>, cef_paint_element_type_t, const CefRenderHandler::RectList&,
                   const std::string* buffer, int width, int height) override {
    Sample sample;
    sample.at = Clock::now();
    std::lock_guard<std::mutex> hold(lock_);
    const size_t at = (static_cast<size_t>(probeY_) * width + probeX_) * 4;
    if (probeX_ < width && probeY_ < height && at + 2 < buffer->size()) {
      sample.blue = static_cast<uint8_t>((*buffer)[at]);
      sample.green = static_cast<uint8_t>((*buffer)[at + 1]);
      sample.red = static_cast<uint8_t>((*buffer)[at + 2]);
    }
    samples_.push_back(sample);
    changed_.notify_all();
  }
  // Waits at most `limit` for the first frame from the `from`th on whose probe `shows`; when
  // that frame reached the buffer.
  bool WaitForFrame(size_t from, bool (*shows)(const Sample&), std::chrono::milliseconds limit,
                    Clock::time_point& when) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, limit, [&] {
      for (size_t index = from; index < samples_.size(); ++index) {
        if (!shows(samples_[index])) continue;
        when = samples_[index].at;
        return true;
      }
      return false;
    });
  }
  size_t frames() {
    std::lock_guard<std::mutex> hold(lock_);
    return samples_.size();
  }
  void SetProbe(int x, int y) {
    std::lock_guard<std::mutex> hold(lock_);
    probeX_ = x, probeY_ = y;
  }

  void HandlePopupShow(CefRefPtr<CefBrowser>, bool) override {}
  void HandlePopupSize(CefRefPtr<CefBrowser>, const CefRect&) override {}
  void RefreshViewPosition() override {}
  void HandleBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams>,
                               CefRefPtr<CefMenuModel>) override {}
  bool HandleContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams>, int,
                                int) override { return false; }
  void HandleAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&) override {}
  void HandleTitleChange(CefRefPtr<CefBrowser>, const CefString&) override {}
  void HandleLoadingStateChange(CefRefPtr<CefBrowser>, bool, bool, bool) override {}
  void HandleLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>) override {}
  void HandleLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int) override {}
  void HandleLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, cef_errorcode_t, const CefString&,
                       const CefString&) override {}
  bool HandleBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&, const CefString&,
                         cef_window_open_disposition_t, bool, const CefPopupFeatures&, CefWindowInfo&,
                         CefRefPtr<CefClient>&, CefBrowserSettings&, bool*) override { return false; }
  void HandleAfterCreated(CefRefPtr<CefBrowser>) override {}
  void HandleBeforeClose(CefRefPtr<CefBrowser>) override {}
  bool HandleBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>, bool) override {
    return false;
  }
  void HandleProtocolExecution(CefRefPtr<CefBrowser>, const CefString&, bool&) override {}
  cef_return_value_t HandleBeforeResourceLoad(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>,
                                              CefRefPtr<CefRequestCallback>) override { return RV_CONTINUE; }
  void HandleRenderProcessTerminated(CefRefPtr<CefBrowser>, cef_termination_status_t) override {}
  void HandleBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>, const CefString&,
                            CefRefPtr<CefBeforeDownloadCallback>) override {}
  void HandleDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>,
                             CefRefPtr<CefDownloadItemCallback>) override {}
  bool HandleFileDialog(CefRefPtr<CefBrowser>, cef_file_dialog_mode_t, const CefString&, const CefString&,
                        const std::vector<CefString>&, int, CefRefPtr<CefFileDialogCallback>) override { return false; }
  bool HandleCallCppFunction(const CefString&, const CefString&, int, CefRefPtr<CefBrowser>) override { return false; }
  bool HandleExecuteCppCallback(int, const CefString&) override { return false; }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Sample> samples_;
  int probeX_ = 0;
  int probeY_ = 0;
};

// The library's folder in a temporary working folder, found through PATH.
std::wstring PrepareLibraryFolder() {
  static std::wstring folder;
  if (!folder.empty()) return folder;
  char pattern[] = "/tmp/corvanth-bench-XXXXXX";
  const std::string work = mkdtemp(pattern);
  std::filesystem::create_directories(work + "/cef");
  std::ofstream(work + "/cef/zav_libcef.dll").close();
  folder = platform::WindowsPathFromHost(work) + L"\\";
  zav_comp::CefManager::AddBrowserDirToPath(folder);
  return folder;
}

bool StartLibrary() {
  CefSettings settings = {};
  settings.size = sizeof settings;
  return zav_comp::CefManager::Instance().Initialize(PrepareLibraryFolder() + zav_comp::kBrowserDataFolderName,
                                                     settings);
}

// A time on the steady clock, as the engine's trace shows it.
long long Milliseconds(Clock::time_point at) {
  return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count());
}

struct View {
  CefRefPtr<zav_comp::BrowserHandler> handler = new zav_comp::BrowserHandler;
  FrameWatch watch;

  View(UiThread& ui, int width, int height, const std::string& url) {
    // The delegate is set on the UI thread before the browser asks for the view's size.
    std::promise<void> set;
    ui.loop_proxy()->PostTask([this, &set] {
      handler->SetDelegate(&watch);
      set.set_value();
    });
    set.get_future().wait();
    handler->UpdateViewRect({0, 0, width, height});
    CefWindowInfo info;
    info.SetAsWindowless(nullptr, false);
    CefBrowserHost::CreateBrowser(info, handler.get(), url, CefBrowserSettings(), nullptr);
  }
  // Closes the browser and waits until the library let it go.
  void Close() {
    for (auto deadline = Clock::now() + std::chrono::seconds(10); !handler->GetMainBrowser();) {
      if (Clock::now() > deadline) return;
      usleep(1000);
    }
    handler->GetMainBrowser()->GetHost()->CloseBrowser(true);
    for (auto deadline = Clock::now() + std::chrono::seconds(10); Clock::now() < deadline;) {
      if (zav_comp::CefManager::Instance().liveBrowserCount == 0) break;
      usleep(1000);
    }
    handler->SetDelegate(nullptr);
  }
};

constexpr const char* kFirstPage = "data:text/html,<body style='margin:0;background:rgb(0,0,200)'>first";

void BM_EngineStartToFirstPaint(benchmark::State& state) {
  UiThread ui;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (!StartLibrary()) {
      state.SkipWithError("the library did not start");
      return;
    }
    View view(ui, 800, 450, kFirstPage);
    view.watch.SetProbe(400, 300);  // away from the text, which JPEG blurs around
    Clock::time_point painted;
    const bool seen = view.watch.WaitForFrame(0, IsBlue, std::chrono::seconds(30), painted);
    if (std::getenv("CORVANTH_DEVTOOLS_TRACE")) {
      // Beside the engine's trace: when the start began and when the page was painted.
      std::fprintf(stderr, "bench %lld start\nbench %lld painted\n", Milliseconds(start), Milliseconds(painted));
    }
    state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    view.Close();
    zav_comp::CefManager::Instance().Shutdown();
    if (!seen) state.SkipWithError("the page was never painted");
  }
}
BENCHMARK(BM_EngineStartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A box that never stops moving, and a corner that turns blue (255) while the mouse is down
// and back (0) when it is up.
constexpr const char* kAnimatedPage =
    "data:text/html,<body style='margin:0;background:white'>"
    "<div id=c style='position:absolute;left:0;top:0;width:40px;height:40px;background:rgb(0,0,0)'></div>"
    "<div id=b style='position:absolute;top:200px;width:50px;height:50px;background:red'></div><script>"
    "addEventListener('mousedown', () => { c.style.background = 'rgb(0,0,255)'; });"
    "addEventListener('mouseup', () => { c.style.background = 'rgb(0,0,0)'; });"
    "(function step(t) { b.style.left = (t / 4 % 700) + 'px'; requestAnimationFrame(step); })(0);"
    "</script>";

void BM_AnimatedPage(benchmark::State& state) {
  UiThread ui;
  if (!StartLibrary()) {
    state.SkipWithError("the library did not start");
    return;
  }
  View view(ui, 800, 450, kAnimatedPage);
  view.watch.SetProbe(20, 20);
  Clock::time_point ready;
  if (!view.watch.WaitForFrame(0, IsBlack, std::chrono::seconds(30), ready)) {
    state.SkipWithError("no first frame");
    view.Close();
    zav_comp::CefManager::Instance().Shutdown();
    return;
  }
  std::vector<double> latencies;
  size_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    // Frames over two seconds of animation.
    const size_t before = view.watch.frames();
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    frames += view.watch.frames() - before;
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    // Input to pixels: from a press sent to the first frame after it whose corner is blue;
    // the release turns it black again before the next press.
    CefRefPtr<CefBrowserHost> host = view.handler->GetMainBrowser()->GetHost();
    CefMouseEvent at;
    at.x = 400;
    at.y = 100;
    for (int press = 0; press < 20; ++press) {
      Clock::time_point shown;
      size_t from = view.watch.frames();
      const Clock::time_point sent = Clock::now();
      host->SendMouseClickEvent(at, MBT_LEFT, false, 1);
      if (view.watch.WaitForFrame(from, IsBlue, std::chrono::seconds(5), shown)) {
        latencies.push_back(std::chrono::duration<double, std::milli>(shown - sent).count());
        // Beside the engine's trace: when the press was sent and when its pixels were painted.
        if (std::getenv("CORVANTH_DEVTOOLS_TRACE")) {
          std::fprintf(stderr, "bench %lld press\nbench %lld pressed\n", Milliseconds(sent), Milliseconds(shown));
        }
      }
      from = view.watch.frames();
      host->SendMouseClickEvent(at, MBT_LEFT, true, 1);
      view.watch.WaitForFrame(from, IsBlack, std::chrono::seconds(5), shown);
    }
  }
  state.counters["fps"] = seconds > 0 ? frames / seconds : 0;
  if (latencies.empty()) {
    state.SkipWithError("no press ever showed in the frames");
  } else {
    std::sort(latencies.begin(), latencies.end());
    double sum = 0;
    for (double latency : latencies) sum += latency;
    state.counters["input_to_pixels_ms"] = sum / latencies.size();
    state.counters["input_to_pixels_p50_ms"] = latencies[latencies.size() / 2];
    state.counters["input_to_pixels_max_ms"] = latencies.back();
    state.counters["presses_seen"] = static_cast<double>(latencies.size());
  }
  view.Close();
  zav_comp::CefManager::Instance().Shutdown();
}
BENCHMARK(BM_AnimatedPage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
