// The upper part of the main window: what the theme and the remote configuration announce.
// A carousel of poster pages with dots and arrows, tabs of news entries, a row of jump-link
// buttons to community pages and one announcement page in the embedded browser ("webview").
// Every link opens in the system's browser through the shell; nothing navigates inside the
// launcher except the announcement page. The default theme's layout has the web view and the
// jump links only; the poster and news operations bind what a layout holds and do nothing
// without it.
//
// Threads: the UI thread, except the carousel tick, which runs on the worker (kMiscThreadId)
// and only posts the next page to the UI thread. The page's link question comes on the
// browser library's thread and only hands the link to the UI thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/weak_callback.h"
#include "ui/controls/button.h"
#include "ui/core/control.h"

class LauncherData;

namespace ui {
class Box;
class ListBox;
class TabBox;
class Window;
struct EventArgs;
}  // namespace ui

namespace zav_comp {
class CefControlBase;
}  // namespace zav_comp

namespace MainComponents {

// Stands where a browser control would be when the browser library does not run.
class CefDummyControl : public ui::Control {};

// The control for the layout tag "CefControl": an off-screen browser control when the browser
// library renders windowless, a windowed one otherwise, a placeholder without the library.
ui::Control* CreateBrowserControl();

class MainPages : public zbase::SupportWeakCallback {
 public:
  // The carousel's period and how many ticks a user's choice holds it.
  static constexpr int64_t kCarouselPeriodMicroseconds = 2000000;
  static constexpr int32_t kCarouselHoldTicks = 3;

  MainPages(ui::Window& window, LauncherData& model) : window_(window), model_(model) {}
  ~MainPages() override;

  // At layout time: binds the controls by name, fills them and starts the carousel tick.
  void Bind();
  // The theme was reloaded: posters, news, the announcement page and the jump links again.
  void OnThemeReloaded();
  // The remote configuration changed: posters, news and the announcement page again.
  void OnRefreshNews();
  // The window closes: the poster and news lists go.
  void Clear();

  // ---- Posters.
  void FillPosters();
  void ClearPosters();
  void ShowPosterPage(int32_t index, bool animate);
  void ShowNextPoster();
  // Worker thread: every tick either holds (counting the hold down) or posts the next page.
  void OnPosterTimer();
  int32_t PosterIndex() const { return posterIndex_; }
  int32_t CarouselHold() const { return *carouselHold_; }

  // ---- News.
  void FillNewsTabs();
  void ClearNewsTabs();
  void SelectNewsTab(int32_t index);

  // ---- Jump links and the announcement page.
  void BuildJumpLinks();
  void LoadWebView();
  // The address of the announcement page: the developer override unchanged, else the remote
  // address with the language appended; empty when there is none.
  std::string WebViewAddress() const;
  zav_comp::CefControlBase* WebView() const { return webView_; }

 private:
  void InitPosters();
  void InitNewsTabs();
  bool OnPosterDotSelect(ui::EventArgs* event);
  void HoldCarousel() { *carouselHold_ = kCarouselHoldTicks; }
  // The next page, posted to the UI thread; lapses once these pages are gone.
  std::function<void()> Advance();
  static void CarouselTick(std::atomic<int32_t>& hold, const std::function<void()>& advance);
  bool OnNewsTabClick(ui::EventArgs* event);
  bool OnJumpLinkClick(ui::EventArgs* event);
  void InitWebView();
  // Offers the page the native function "launcher_info": the launcher's version and language.
  void OfferLauncherInfo();

  ui::Window& window_;
  LauncherData& model_;
  ui::ListBox* posterPages_ = nullptr;
  ui::ListBox* posterDots_ = nullptr;
  ui::Button* scrollLeftButton_ = nullptr;
  ui::Button* scrollRightButton_ = nullptr;
  int32_t posterIndex_ = -1;
  // Ticks still to skip; -1 while the carousel runs freely. The worker counts it down, the UI
  // thread sets it: a lost update shifts the next advance by one tick at most. Shared with the
  // tick, which never touches these pages themselves.
  std::shared_ptr<std::atomic<int32_t>> carouselHold_ = std::make_shared<std::atomic<int32_t>>(-1);
  zbase::WeakCallbackFlag tickFlag_;
  ui::ListBox* newsLabels_ = nullptr;
  ui::TabBox* newsPages_ = nullptr;
  ui::Box* jumpLinkBox_ = nullptr;
  zav_comp::CefControlBase* webView_ = nullptr;
  zav_comp::CefControlBase* webViewDebug_ = nullptr;
};

}  // namespace MainComponents
