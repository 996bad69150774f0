#include "launcher/windows/main_pages.h"

#include <json/json.h>

#include "base/text_encoding.h"
#include "base/thread_registry.h"
#include "browser/cef_control.h"
#include "browser/cef_manager.h"
#include "browser/cef_native_control.h"
#include "browser/page_links.h"
#include "launcher/core/launcher_data.h"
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

void MainPages::Bind() {
  InitWebView();
  jumpLinkBox_ = dynamic_cast<ui::Box*>(window_.ControlByName(L"jump_links"));
  BuildJumpLinks();
}

void MainPages::OnThemeReloaded() {
  OnRefreshNews();
  BuildJumpLinks();
}

void MainPages::OnRefreshNews() { LoadWebView(); }

void MainPages::Clear() {}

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
    button->SetDataIdUtf8(link.name);
    button->AttachEvent(ui::EventKind::Click, BindWeak([this](ui::EventArgs* event) { return OnJumpLinkClick(event); }));
    if (!link.tooltip.empty()) button->SetTooltipText(ui::LanguageTable::Instance().Text(Wide(link.tooltip)));
    jumpLinkBox_->AddAt(button, index++);
  }
}

bool MainPages::OnJumpLinkClick(ui::EventArgs* event) {
  if (!event || !event->sender) return false;
  const std::string name = event->sender->DataIdUtf8();
  model_.OpenUrl(name);
  const bool forum = name.rfind(kForumPrefix, 0) == 0;
  model_.ReportUiClick("community", forum ? name.substr(std::string(kForumPrefix).size()) : name);
  return false;
}

// ---- The announcement page

void MainPages::InitWebView() {
  webView_ = dynamic_cast<zav_comp::CefControlBase*>(window_.ControlByName(L"webview"));
  if (webView_) {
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
    OfferLauncherInfo();
    webView_->SetVisibleAnimated(false);
    if (!model_.settingOverrides.ActivityURL.empty()) {
      webViewDebug_ = dynamic_cast<zav_comp::CefControlBase*>(window_.ControlByName(L"webview_debug"));
      if (webViewDebug_) webView_->OpenDevTools(webViewDebug_);
    }
  }
  LoadWebView();
}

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
  return address + joint + "lang=" + (language.empty() ? std::string("en") : language);
}

void MainPages::LoadWebView() {
  if (!webView_) return;
  const std::string address = WebViewAddress();
  if (address.empty()) {
    webView_->SetVisibleAnimated(false);
    return;
  }
  webView_->Navigate(CefString(address));
}

}  // namespace MainComponents
