/*
 * Fills and runs the upper part of the main window from the model's data: posters, news tabs, jump
 * links and the embedded announcement page. Bind finds the controls by name, attaches the handlers
 * and fills the lists; later refreshes reuse those pointers and replace just the contents. Arrows,
 * dots and the carousel tick end in ShowPosterPage, and tab presses end in SelectNewsTab, so each
 * keeps its labels and its page in step. The worker's tick handles the atomic hold count and posts
 * the next step instead of touching controls. A control the layout lacks stays null, and the
 * methods that need it return early.
 */
#include "launcher/windows/main_pages.h"

#include <json/json.h>

#include "base/text_encoding.h"
#include "base/thread_registry.h"
#include "browser/cef_control.h"
#include "browser/cef_manager.h"
#include "browser/cef_native_control.h"
#include "browser/page_links.h"
#include "launcher/core/launcher_data.h"
#include "launcher/windows/main_widgets.h"
#include "ui/controls/list_box.h"
#include "ui/controls/scroll_bar.h"
#include "ui/controls/tab_box.h"
#include "ui/controls/button.h"
#include "ui/core/box.h"
#include "ui/core/event_args.h"
#include "ui/core/language_table.h"
#include "ui/core/window.h"

namespace MainComponents {

namespace {

constexpr const char* kForumPrefix = "Forum_";
// What the announcement page may ask the launcher: {"version": ..., "language": ...}.
constexpr const char* kLauncherInfoFunction = "launcher_info";

std::wstring Wide(const std::string& utf8) { return WideFromMultiByte(utf8, kUtf8CodePage); }

}  // namespace

// Returns a new, non-null control in all three cases, so the layout gets something to place even
// when the browser library failed to start. Whether the library runs is asked first, because the
// windowless choice matters only then.
ui::Control* CreateBrowserControl() {
  zav_comp::CefManager& manager = zav_comp::CefManager::Instance();
  if (!manager.initialized) return new CefDummyControl();
  if (!manager.windowless) return new zav_comp::CefNativeControl();
  auto* control = new zav_comp::CefControl();
  control->transparentPainting = true;
  control->SetAlpha(254);
  return control;
}

MainPages::~MainPages() = default;

// Each step looks up its own controls before it fills them; the jump-link box must be found before
// BuildJumpLinks, which returns at once while the pointer is null.
void MainPages::Bind() {
  InitPosters();
  InitNewsTabs();
  InitWebView();
  jumpLinkBox_ = dynamic_cast<ui::Box*>(window_.ControlByName(L"jump_links"));
  BuildJumpLinks();
}

// The control pointers found by Bind are not looked up again here; the lists behind them are
// emptied and filled anew.
void MainPages::OnThemeReloaded() {
  OnRefreshNews();
  BuildJumpLinks();
}

void MainPages::OnRefreshNews() {
  FillPosters();
  FillNewsTabs();
  LoadWebView();
}

void MainPages::Clear() {
  ClearPosters();
  ClearNewsTabs();
}

// ---- Posters

void MainPages::InitPosters() {
  posterPages_ = dynamic_cast<ui::ListBox*>(window_.ControlByName(L"scroll_pages"));
  if (posterPages_) {
    // Keyboard and wheel are turned off because a scroll made that way would move the pages
    // without updating posterIndex_, the dots or the arrows.
    if (ui::ScrollBar* bar = posterPages_->GetHorizontalScrollBar()) bar->SetInternalVisible(false);
    posterPages_->SetAcceptsKeyboard(false);
    posterPages_->SetMouseWheelEnabled(false);
  }
  posterDots_ = dynamic_cast<ui::ListBox*>(window_.ControlByName(L"dot_list"));
  if (posterDots_) {
    posterDots_->AttachEvent(ui::EventKind::Select, BindWeak([this](ui::EventArgs* event) {
                               return OnPosterDotSelect(event);
                             }));
  }
  scrollLeftButton_ = dynamic_cast<ui::Button*>(window_.ControlByName(L"btn_scroll_left"));
  scrollRightButton_ = dynamic_cast<ui::Button*>(window_.ControlByName(L"btn_scroll_right"));
  if (scrollLeftButton_) {
    scrollLeftButton_->AttachEvent(ui::EventKind::Click, BindWeak([this](ui::EventArgs*) {
                                     // The arrows stop at the ends, while the carousel wraps
                                     // round. The selected dot is the position they count from,
                                     // which is why ShowPosterPage selects it on every change.
                                     if (posterDots_ && posterDots_->GetSelectedIndex() > 0) {
                                       ShowPosterPage(posterDots_->GetSelectedIndex() - 1, true);
                                       HoldCarousel();
                                     }
                                     return true;
                                   }));
  }
  if (scrollRightButton_) {
    scrollRightButton_->AttachEvent(ui::EventKind::Click, BindWeak([this](ui::EventArgs*) {
                                      if (posterDots_ && posterDots_->GetSelectedIndex() < posterDots_->GetCount() - 1) {
                                        ShowPosterPage(posterDots_->GetSelectedIndex() + 1, true);
                                        HoldCarousel();
                                      }
                                      return true;
                                    }));
  }
  posterIndex_ = -1;
  *carouselHold_ = -1;
  // The tick runs on the worker: it reads only the shared hold and posts the next page to the
  // UI thread, where the pages' own flag is checked. It ends with these pages.
  ThreadRegistry::PostPeriodicTask(kMiscThreadId, tickFlag_.BindWeak([hold = carouselHold_, advance = Advance()] {
                                     CarouselTick(*hold, advance);
                                   }),
                                   zbase::TimeDelta::FromMicroseconds(kCarouselPeriodMicroseconds), -1);
  // If the model has no posters yet, the tick runs all the same: ShowNextPoster does nothing until
  // a later refresh adds pages.
  FillPosters();
}

// Safe to repeat for a refresh, since the old dots and pages go first. Both lists are required,
// because a dot and its page are matched by position alone.
void MainPages::FillPosters() {
  if (!posterPages_ || !posterDots_) return;
  ClearPosters();
  int32_t index = 0;
  for (const Poster& poster : model_.posters) {
    // The dot and the page get the same index, so dot 2 stands for page 2 in ShowPosterPage.
    posterDots_->AddItemAt(new ScrollDot(), index);
    auto* page = new ScrollPage(model_);
    posterPages_->AddItemAt(page, index);
    page->Init(poster.image, poster.link);
    ++index;
  }
  // One poster is enough to show the arrows, but ShowPosterPage then leaves both disabled; with no
  // poster they are hidden.
  for (ui::Button* arrow : {scrollLeftButton_, scrollRightButton_}) {
    if (arrow) arrow->SetVisibleAnimated(index > 0);
  }
  // The first page appears without animation, and this call also sets the dots, the arrows and
  // posterIndex_, which ClearPosters had reset to -1.
  if (index > 0) ShowPosterPage(0, false);
}

void MainPages::ClearPosters() {
  if (!posterPages_ || !posterDots_) return;
  posterDots_->RemoveAll();
  for (int32_t i = 0; i < posterPages_->GetCount(); ++i) {
    // The page's press handler compares the sender with `image`, so a null image stops a late
    // press on the old picture from matching, and the link is emptied as well.
    if (auto* page = dynamic_cast<ScrollPage*>(posterPages_->GetItemAt(i))) {
      page->image = nullptr;
      page->link.clear();
    }
  }
  posterPages_->RemoveAll();
  // No page is shown now, and a hold left from the old posters must not delay the new ones.
  posterIndex_ = -1;
  *carouselHold_ = -1;
}

// Brings the dot list, the dots' looks, the scroll position, the arrows and posterIndex_ to the
// same page. An index outside 0 to count - 1 changes nothing, so callers may pass the list's
// selected index without checking it.
void MainPages::ShowPosterPage(int32_t index, bool animate) {
  if (!posterPages_ || !posterDots_ || index < 0 || index >= posterDots_->GetCount()) return;
  posterDots_->SelectItem(index, true, false);
  const int32_t count = posterDots_->GetCount();
  for (int32_t i = 0; i < count; ++i) {
    auto* dot = dynamic_cast<ScrollDot*>(posterDots_->GetItemAt(i));
    if (!dot) continue;
    dot->SetSelectedFlag(i == index);
    dot->Invalidate();
    // The dot shown takes its disabled look and cannot be pressed.
    if (dot->dot) dot->dot->SetEnabled(i != index);
  }
  // The pages lie side by side, one scroll unit apart, and the list moves by a distance rather
  // than to a position. With a unit of 800, index 2 gives a target of 1600; from 800 that is 800
  // to the right, from 2400 it is 800 to the left, and from 1600 nothing moves.
  const int32_t target = index * posterPages_->HorizontalScrollUnit();
  const int32_t now = posterPages_->GetScrollPos().x;
  if (target > now) {
    posterPages_->LineRight(target - now, animate);
  } else if (target < now) {
    posterPages_->LineLeft(now - target, animate);
  }
  posterIndex_ = index;
  // With three posters, index 0 enables just the right arrow, index 1 both, and index 2 just the
  // left one.
  if (scrollLeftButton_) scrollLeftButton_->SetEnabled(count > 1 && index > 0);
  if (scrollRightButton_) scrollRightButton_->SetEnabled(count > 1 && index < count - 1);
}

void MainPages::ShowNextPoster() {
  // The count is tested here because the remainder below would otherwise divide by zero; the tick
  // can arrive while the list is empty.
  if (!posterPages_ || !posterDots_ || posterPages_->GetCount() == 0) return;
  // Wraps to the start: with three pages, index 2 gives (2 + 1) % 3 = 0. From -1 the next page is
  // 0.
  ShowPosterPage((posterIndex_ + 1) % posterPages_->GetCount(), true);
}

// InitPosters makes this once on the UI thread and the periodic task keeps the copy, so the worker
// need not reach into these pages to post a step.
std::function<void()> MainPages::Advance() {
  return BindWeak([this] { ShowNextPoster(); });
}

// Static on purpose: it works on the shared count and the bound function alone, so it can run on
// the worker whatever happens to the pages. The skipping includes zero: after a hold of 3, the
// ticks that find 3, 2, 1 and 0 are skipped, the last leaving -1, and the fifth tick posts the
// next page.
void MainPages::CarouselTick(std::atomic<int32_t>& hold, const std::function<void()>& advance) {
  if (hold >= 0) {
    --hold;
    return;
  }
  ThreadRegistry::PostTask(kMainThreadId, advance);
}

void MainPages::OnPosterTimer() { CarouselTick(*carouselHold_, Advance()); }

bool MainPages::OnPosterDotSelect(ui::EventArgs* event) {
  // The sender's name is checked so that a select event from a control other than the dot list
  // does not move the posters.
  if (!event || !event->sender || event->sender->GetName() != L"dot_list" || !posterDots_) return false;
  ShowPosterPage(posterDots_->GetSelectedIndex(), true);
  // A choice by the user sets the hold back to its full length, even when part of an earlier hold
  // has run down.
  HoldCarousel();
  return false;
}

// ---- News

void MainPages::InitNewsTabs() {
  newsLabels_ = dynamic_cast<ui::ListBox*>(window_.ControlByName(L"tab_labels"));
  if (newsLabels_) {
    newsLabels_->AttachEvent(ui::EventKind::Select, BindWeak([this](ui::EventArgs* event) {
                               return OnNewsTabClick(event);
                             }));
  }
  newsPages_ = dynamic_cast<ui::TabBox*>(window_.ControlByName(L"tab_pages"));
  FillNewsTabs();
}

// Rebuilds labels and pages together from the model and then opens the first tab. As with the
// posters, a label and its page are paired by equal index.
void MainPages::FillNewsTabs() {
  if (!newsLabels_ || !newsPages_) return;
  ClearNewsTabs();
  int32_t index = 0;
  for (const NewsTab& tab : model_.newsTabs) {
    auto* label = new TabLabel();
    newsLabels_->AddItemAt(label, index);
    // Init must come before the name is used, since `name` is null until it has looked the control
    // up.
    label->Init();
    if (label->name) label->name->SetText(Wide(tab.name));
    label->AttachEvent(ui::EventKind::ButtonDown, BindWeak([this](ui::EventArgs* event) { return OnNewsTabClick(event); }));
    auto* page = new TabPage(model_);
    newsPages_->AddAt(page, index);
    // The page keeps its last four entries, so of six items in a tab the first two are dropped and
    // items three to six stay.
    for (const NewsItem& item : tab.items) page->AddNews(item.title, item.date, item.tooltip, item.link);
    ++index;
  }
  if (index > 0) SelectNewsTab(0);
}

void MainPages::ClearNewsTabs() {
  if (!newsLabels_ || !newsPages_) return;
  newsLabels_->RemoveAll();
  for (int32_t i = 0; i < newsPages_->GetCount(); ++i) {
    // The news entries are removed from each page before the pages themselves go.
    if (auto* page = dynamic_cast<ui::Box*>(newsPages_->GetItemAt(i))) page->RemoveAll();
  }
  newsPages_->RemoveAll();
}

// Serves two events: the list's Select, where the label is the selected item, and a label's own
// ButtonDown, where it is the sender. Anything else leaves `item` null, and the cast below then
// ends the matter.
bool MainPages::OnNewsTabClick(ui::EventArgs* event) {
  if (!event || !event->sender || !newsLabels_) return false;
  ui::Control* item = nullptr;
  if (event->kind == ui::EventKind::Select && event->sender->GetName() == L"tab_labels") {
    item = newsLabels_->GetItemAt(newsLabels_->GetSelectedIndex());
  } else if (event->kind == ui::EventKind::ButtonDown) {
    item = dynamic_cast<TabLabel*>(event->sender);
  }
  // The label's position in its list is also the number of its page.
  if (auto* label = dynamic_cast<TabLabel*>(item)) SelectNewsTab(label->GetIndex());
  return false;
}

// The range is checked against the pages, so a label without a page cannot be selected and the
// current tab stays as it is.
void MainPages::SelectNewsTab(int32_t index) {
  if (!newsLabels_ || !newsPages_ || index < 0 || index >= newsPages_->GetCount()) return;
  for (int32_t i = 0; i < newsLabels_->GetCount(); ++i) {
    auto* label = dynamic_cast<TabLabel*>(newsLabels_->GetItemAt(i));
    if (!label) continue;
    label->SetSelectedFlag(i == index);
    label->Invalidate();
    // The selected tab's name takes its disabled colour; only its underline shows.
    if (label->name) label->name->SetEnabled(i != index);
    if (label->line) label->line->SetVisibleAnimated(i == index);
  }
  newsPages_->SelectPage(index);
}

// ---- Jump links

void MainPages::BuildJumpLinks() {
  if (!jumpLinkBox_) return;
  jumpLinkBox_->RemoveAll();
  int32_t index = 0;
  for (const JumpLink& link : model_.jumpLinks) {
    auto* button = new ui::Button();
    button->SetFixedWidth(ui::kSizeAuto, true, false);
    button->SetFixedHeight(ui::kSizeAuto, false);
    button->horizontalAlignment = 1;
    button->verticalAlignment = 1;
    button->SetBkImage(Wide(link.normalImage));
    button->ApplyAttribute(L"fadehot", L"true");
    button->ApplyAttribute(L"hotimage", Wide(link.hotImage));
    // The button carries the link's name as its data id; OnJumpLinkClick reads it back, so the
    // handler needs no pointer into the model's list, which may be replaced later.
    button->SetDataIdUtf8(link.name);
    button->AttachEvent(ui::EventKind::Click, BindWeak([this](ui::EventArgs* event) { return OnJumpLinkClick(event); }));
    // The tooltip is a language-table key rather than a finished text, so it is looked up at build
    // time.
    if (!link.tooltip.empty()) button->SetTooltipText(ui::LanguageTable::Instance().Text(Wide(link.tooltip)));
    jumpLinkBox_->AddAt(button, index++);
  }
}

bool MainPages::OnJumpLinkClick(ui::EventArgs* event) {
  if (!event || !event->sender) return false;
  const std::string name = event->sender->DataIdUtf8();
  model_.OpenUrl(name);
  // Searching backwards from position 0 can match only at the start, so this is a starts-with
  // test. "Forum_abc" is opened under its full name but reported as "abc"; a name without the
  // prefix is reported unchanged.
  const bool forum = name.rfind(kForumPrefix, 0) == 0;
  model_.ReportUiClick("community", forum ? name.substr(std::string(kForumPrefix).size()) : name);
  return false;
}

// ---- The announcement page

void MainPages::InitWebView() {
  webView_ = dynamic_cast<zav_comp::CefControlBase*>(window_.ControlByName(L"webview"));
  if (webView_) {
    // The view is hidden below and appears once a load has ended, so the user does not see an
    // empty area while the page loads.
    webView_->AttachLoadEnd(BindWeak([this](int) {
      if (webView_ && !webView_->IsVisible()) webView_->SetVisibleAnimated(true);
    }));
    // Asked on the library's thread: the link only travels to the UI thread, which asks the
    // shell for web links alone; nothing here touches the window.
    LauncherData* model = &model_;
    webView_->AttachLinkClick([model](const std::wstring& url) {
      zav_comp::OpenPageLinkInSystemBrowser(url, [model] { return model->MainWindow(); });
      return false;
    });
    // Registered before the first LoadWebView at the end of this method, so the function is in
    // place when the page starts to load.
    OfferLauncherInfo();
    webView_->SetVisibleAnimated(false);
    // The developer tools open only when the address override is set and the layout has a control
    // for them.
    if (!model_.settingOverrides.ActivityURL.empty()) {
      webViewDebug_ = dynamic_cast<zav_comp::CefControlBase*>(window_.ControlByName(L"webview_debug"));
      if (webViewDebug_) webView_->OpenDevTools(webViewDebug_);
    }
  }
  LoadWebView();
}

// The caller must have checked webView_, which is used here without a test. The function captures
// the model, not these pages, and reads the values at each call, so a changed language shows in
// the next answer. An empty language code is passed on as it is, while WebViewAddress puts "en" in
// its place.
void MainPages::OfferLauncherInfo() {
  std::shared_ptr<zav_comp::CefJSBridge> bridge = webView_->Bridge();
  if (!bridge) return;
  // Runs on the UI thread; any page in the view may ask, so it tells nothing private.
  LauncherData* model = &model_;
  bridge->RegisterCppFunction(kLauncherInfoFunction, [model](const std::string&, auto report) {
    Json::Value answer(Json::objectValue);
    answer["version"] = model->Versions().versionDisplayText;
    answer["language"] = model->Settings().languageCode;
    report(false, Json::writeString(Json::StreamWriterBuilder(), answer));
  });
}

std::string MainPages::WebViewAddress() const {
  if (!model_.settingOverrides.ActivityURL.empty()) return model_.settingOverrides.ActivityURL;
  const std::string address = model_.ActivityAddr();
  // Without a remote address there is no page, rather than a page of the language alone.
  if (address.empty()) return std::string();
  const std::string language = model_.Settings().languageCode;
  // The language joins the address's query, or begins one.
  const char* joint = address.find('?') == std::string::npos ? "?" : "&";
  // An address ending in "news" with language "fr" becomes "news?lang=fr"; one ending in
  // "news?id=5" becomes "news?id=5&lang=fr". An empty language counts as "en".
  return address + joint + "lang=" + (language.empty() ? std::string("en") : language);
}

void MainPages::LoadWebView() {
  if (!webView_) return;
  const std::string address = WebViewAddress();
  // When a refresh takes the address away, the view is hidden and the old page is not navigated; a
  // later address shows it again through the load-end handler.
  if (address.empty()) {
    webView_->SetVisibleAnimated(false);
    return;
  }
  webView_->Navigate(CefString(address));
}

}  // namespace MainComponents
