/*
 * Drives the launcher's main window by turning window messages, clicks and close requests into
 * calls on the model and on the parts of the window. OnLayoutReady finds the controls and builds
 * the pages before it records the window with the model, and TearDown undoes this once, from
 * whichever of OnClose and OnDestroy comes first. UpdateGameButton derives the main button's text
 * id, enabled state and page from the model, and a later click picks its action from that text id.
 * Download messages are offered to the pre-download area first and reach the asset pages only when
 * it declines them. Control pointers may be null, before binding or after teardown, so the
 * handlers test them before use.
 */
#include "launcher/windows/main_form.h"

#include <memory>
#include <vector>

#include "base/folders.h"
#include "base/text_encoding.h"
#include "base/thread_registry.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/patch/cancel_requested.h"
#include "launcher/update/state.h"
#include "launcher/windows/game_reports.h"
#include "launcher/windows/main_pages.h"
#include "launcher/windows/tab_asset.h"
#include "launcher/windows/update_activity.h"
#include "launcher/windows/window_icon.h"
#include "ui/controls/button.h"
#include "ui/controls/label.h"
#include "ui/controls/tab_box.h"
#include "ui/core/box.h"
#include "ui/core/event_args.h"
#include "ui/core/ui_globals.h"

namespace {

// UpdateGameButton sets the same id when downloads are paused, and OnPauseChanged compares the
// button's id with this one, so the two spellings must stay equal.
constexpr const wchar_t* kPausedTextId = L"STRING_DLC_PAUSED";

// The window class of the settings window, which a hide to the tray closes.
constexpr const wchar_t* kSettingsWindowClass = L"SettingForm";

}  // namespace

std::function<void(HWND, const TrayBalloonRequest&)> MainForm::showTrayBalloon;
std::function<bool(HWND, std::function<void(int32_t)>)> MainForm::openSettingsWindow;

MainForm::MainForm(LauncherData& model) : model_(model), preDlcArea_(model) {}

// Defined here, where main_pages.h is included: the header only forward-declares MainPages, and
// the unique_ptr needs the complete type to delete it.
MainForm::~MainForm() = default;

MainForm* MainForm::Create(LauncherData& model) {
  auto* form = new MainForm(model);
  // A failed creation deletes the form with its native window.
  if (!form->CreateNative(nullptr, kWindowName, kStyle, 0, true, RECT{0, 0, 0, 0})) return nullptr;
  form->CenterOverOwner();
  return form;
}

void MainForm::Show() {
  // Two arguments select the base class's Show, which the header brings in with a
  // using-declaration, so this does not call itself.
  Show(true, true);
  SetForegroundWindow(GetHWND());
}

// ---- Layout.

void MainForm::OnLayoutReady() {
  launcher::SetWindowIcons(GetHWND());
  // The handler sits on the root and receives clicks that bubble up from the controls below it, so
  // OnSettingsClick has to pick out its own button by name.
  if (auto* root = dynamic_cast<ui::Box*>(GetRoot())) {
    root->AttachBubbledEvent(ui::EventKind::Click,
                             BindWeak([this](ui::EventArgs* event) { return OnSettingsClick(event); }));
  }
  closeButton_ = dynamic_cast<ui::Button*>(ControlByName(L"btn_close"));
  if (closeButton_) {
    closeButton_->AttachEvent(ui::EventKind::Click, BindWeak([this](ui::EventArgs* event) {
                                if (event && event->sender && event->sender->GetName() == L"btn_close") RequestClose();
                                return true;
                              }));
  }
  titleLabel_ = dynamic_cast<ui::Label*>(ControlByName(L"wnd_title"));
  versionLabel_ = dynamic_cast<ui::Label*>(ControlByName(L"text_version"));
  mainTitleLabel_ = dynamic_cast<ui::Label*>(ControlByName(L"text_title_main"));
  subTitleLabel_ = dynamic_cast<ui::Label*>(ControlByName(L"text_title_sub"));
  // Has to follow the label lookups above, since a label that is still null is skipped and would
  // stay without its text.
  RefreshTitles();
  InitGameArea();
  preDlcArea_.Init(*this);
  jumpLinkBox_ = dynamic_cast<ui::Box*>(ControlByName(L"jump_links"));
  pages_ = std::make_unique<MainComponents::MainPages>(*this, model_);
  pages_->Bind();
  // The window is recorded only after the controls, asset pages and main pages are bound, so a
  // notice sent to the recorded handle finds them in place.
  model_.SetMainWindow(GetHWND());
  trayData_ = std::make_unique<NotifyTrayData>(GetHWND());
}

ui::Control* MainForm::CreateCustomControl(const std::wstring& tag) {
  if (tag != L"CefControl") return nullptr;
  return MainComponents::CreateBrowserControl();
}

void MainForm::RefreshTitles() {
  // Looks the key up with find, so a missing title shows as empty text and no empty entry is added
  // to the model's map.
  const auto title = [this](const char* key) {
    const auto found = model_.titles.find(key);
    return found == model_.titles.end() ? std::wstring() : found->second;
  };
  if (titleLabel_) titleLabel_->SetTextId(L"STRING_GAME_TITLE", true);
  if (mainTitleLabel_) mainTitleLabel_->SetText(title("title_main"));
  if (subTitleLabel_) subTitleLabel_->SetText(title("title_sub"));
  if (versionLabel_) versionLabel_->SetText(WideFromMultiByte(model_.Versions().versionDisplayText, kUtf8CodePage));
}

// ---- Messages.

LRESULT MainForm::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA:
      OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return 0;
    case WM_COMMAND:
      // The low word of wParam is the command's id; a command that the tray menu does not take
      // goes on to the base class.
      if (trayData_ && trayData_->RunCommand(LOWORD(wParam))) return 0;
      return WindowImplBase::HandleWindowMessage(message, wParam, lParam);
    case LauncherMessage::TrayNotify:
      // For the tray icon's message the low word of lParam holds the mouse event. A double click
      // takes the same ShowMain path as an outside request and asks for the launcher check as
      // well.
      if (LOWORD(lParam) == WM_LBUTTONDBLCLK) {
        SendMessageW(GetHWND(), LauncherMessage::ShowMain, kShowMainThenLauncherCheck, 0);
      } else if (LOWORD(lParam) == WM_RBUTTONDOWN && trayData_) {
        trayData_->ShowMenu();
      }
      return 0;
    case LauncherMessage::ShowMain:
      OnShowMain(wParam, lParam);
      return 0;
    case LauncherMessage::HideToTray:
      OnHideToTray();
      return 0;
    case LauncherMessage::ExitLauncher:
      OnExitLauncher();
      return 0;
    case LauncherMessage::CloseHoverPopup:
      return 0;
    case LauncherMessage::PreDownloadPage:
      preDlcArea_.SelectPage(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
      return 0;
    case LauncherMessage::UiTick:
      preDlcArea_.OnUiTick();
      return 0;
    case LauncherMessage::RefreshTexts:
      RefreshTitles();
      UpdateGameButton();
      // An open settings window brings its pages up to date.
      if (HWND settings = FindWindowW(kSettingsWindowClass, nullptr)) SendMessageW(settings, message, 0, 0);
      return 0;
    case LauncherMessage::CheckProgress:
      SetCheckProgress(wParam, lParam);
      return 0;
    case LauncherMessage::DownloadSpeed:
      // The main game's download and the pre-download share these three messages. The pre-download
      // area returns true when it has used one; only on false does the notice go to the main
      // download page, so one notice never moves both displays.
      if (!preDlcArea_.OnDownloadSpeed(wParam, lParam)) OnDownloadSpeed(wParam, lParam);
      return 0;
    case LauncherMessage::DownloadProgress:
      if (!preDlcArea_.OnDownloadProgress(wParam, lParam)) OnDownloadProgress(wParam, lParam);
      return 0;
    case LauncherMessage::PauseChanged:
      if (!preDlcArea_.OnPauseChanged(lParam)) OnPauseChanged(lParam);
      return 0;
    case LauncherMessage::ThemeReloaded:
      RefreshTitles();
      UpdateGameButton();
      if (pages_) pages_->OnThemeReloaded();
      preDlcArea_.OnThemeReloaded();
      // The menu in the language now chosen.
      if (trayData_) trayData_->BuildMenu();
      return 0;
    case LauncherMessage::RefreshNews:
      if (pages_) pages_->OnRefreshNews();
      return 0;
    case LauncherMessage::RefreshGameButton:
      UpdateGameButton();
      return 0;
    case LauncherMessage::GameRegisterWindow:
      model_.AddGameWindow(reinterpret_cast<HWND>(lParam));
      return 0;
    case LauncherMessage::GameQueryPreDownload:
    case LauncherMessage::GameQueryPreDownloadSize:
    case LauncherMessage::GameQueryPreDownloadSpeed:
      // The reply leaves from the worker, never from inside the game's own send.
      preDlcArea_.AnswerGame(message);
      return 0;
    case LauncherMessage::GamePing:
      model_.NotifyGameWindows(LauncherMessage::GamePing, 0, 0);
      return 0;
    case ui::WindowListChangedMessage:
      OnWindowListChanged();
      return 0;
    default:
      return WindowImplBase::HandleWindowMessage(message, wParam, lParam);
  }
}

void MainForm::OnCopyData(const COPYDATASTRUCT* data) {
  TrayBalloonRequest request;
  // Another process's record: used only when it is whole and of the expected kind.
  if (!ReadTrayBalloonRequest(data, request)) return;
  if (showTrayBalloon) showTrayBalloon(GetHWND(), request);
}

void MainForm::OnShowMain(WPARAM check, LPARAM enterGame) {
  HWND window = GetHWND();
  // A minimised window needs SW_RESTORE, since SW_SHOW would make it visible but leave it
  // minimised.
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window);
  if (closeButton_) {
    // No hot look is kept from the click that hid the window.
    closeButton_->SetState(ui::ControlState::Normal);
    closeButton_->hotAlpha = 0;
    closeButton_->Invalidate();
  }
  // Showing the window is unconditional, but a new check starts only while the update machine is
  // idle, so a repeated request cannot start one over a running update. A check value that matches
  // neither constant just shows the window.
  if (!UpdateMachineIdle(model_)) return;
  if (check == kShowMainThenGameCheck) model_.StartGameCheck(enterGame == kShowMainEnterGame, false);
  if (check == kShowMainThenLauncherCheck) model_.StartLauncherCheck();
}

void MainForm::OnHideToTray() {
  // The settings window cancels and closes with the main window.
  if (HWND settings = FindWindowW(kSettingsWindowClass, nullptr)) SendMessageW(settings, WM_SYSCOMMAND, SC_CLOSE, 0);
  ShowWindow(GetHWND(), SW_HIDE);
}

void MainForm::OnExitLauncher() {
  // Set before the window goes, so that a streaming patch stops within one chunk.
  CancelRequested = true;
  // A second exit while the window fades out joins the first.
  Close(0);
}

void MainForm::OnWindowListChanged() {
  // The exchange reads and clears the flag in one step. Window list changes can come several times
  // in a row, and only the first one after a language change gets past this line.
  if (!model_.languageChanged.exchange(false)) return;
  const std::wstring code = WideFromMultiByte(model_.Settings().languageCode, 0);
  // The task captures the model and its own copy of the code but not the form, so it does not
  // depend on the form still existing when it runs.
  LauncherData* model = &model_;
  ThreadRegistry::PostTask(kMainThreadId, [model, code] { model->ApplyLanguageChange(code); });
}

// ---- Close, hide and exit.

LRESULT MainForm::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    RequestClose();
    return 0;
  }
  return WindowImplBase::OnSysCommand(message, wParam, lParam, handled);
}

void MainForm::RequestClose() {
  // No question is asked when closing only hides the window, because the transfer then continues.
  // With closeToHide off, either a running update or an existing pre-download is enough to ask: an
  // idle machine with preDownloadExists set still brings up the box.
  if (model_.Settings().closeToHide || (!UpdateRunning(model_) && !model_.preDownloadExists)) {
    ShutdownOrHide();
    return;
  }
  model_.ShowMessageBox(nullptr, L"STRING_NOTICE", L"STRING_CLOSE_CONFIRM_FOR_DOWNLOAD", L"STRING_CANCEL",
                        L"STRING_CONFIRM", BindWeak([this](int32_t result) { OnCloseConfirmResult(result); }), true);
}

void MainForm::OnCloseConfirmResult(int32_t result) {
  // Cancelled: the download goes on as if nothing had happened.
  if (result != 0) ShutdownOrHide();
}

void MainForm::ShutdownOrHide() {
  // Both flags must be set for the question to appear; if either is clear, the stored closeToHide
  // setting decides at once.
  if (!model_.firstRun || !model_.shutdownOptionsPending) {
    SendMessageW(GetHWND(), model_.Settings().closeToHide ? LauncherMessage::HideToTray : LauncherMessage::ExitLauncher,
                 0, 0);
    return;
  }
  // Asked once per first run, whatever the answer.
  model_.shutdownOptionsPending = false;
  model_.ShowOptionsBox(L"STRING_SHUT_OPTION_NOTICE", L"shutdown_options",
                        {L"STRING_SHUT_OPTION_TRAYICON", L"STRING_SHUT_OPTION_EXIT"}, L"STRING_CONFIRM",
                        BindWeak([this](int32_t index) { OnShutdownOptionResult(index); }));
}

void MainForm::OnShutdownOptionResult(int32_t index) {
  // The index follows the order of the list given to ShowOptionsBox: 0 is the tray icon, 1 is
  // exit.
  constexpr int32_t kExitOption = 1;
  // Index 0 stores closeToHide as true and index 1 stores it as false. A value other than 1 counts
  // as hiding, here and in the message sent below.
  model_.ChangeSettings([index](EnvConfig& settings) { settings.closeToHide = index != kExitOption; });
  model_.WriteEnvConfig();
  // Handling RefreshTexts also passes the message on to an open settings window, which then shows
  // the new choice.
  model_.NotifyMainWindow(LauncherMessage::RefreshTexts, 0, 0);
  SendMessageW(GetHWND(), index == kExitOption ? LauncherMessage::ExitLauncher : LauncherMessage::HideToTray, 0, 0);
}

LRESULT MainForm::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // Runs while the window and its controls still exist. The destruction that follows calls
  // TearDown again, and the tornDown_ flag turns that second call into a no-op.
  TearDown();
  // The default processing destroys the window.
  handled = false;
  return 0;
}

LRESULT MainForm::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
  // Also when the window is destroyed without a close.
  TearDown();
  handled = false;
  return 0;
}

void MainForm::TearDown() {
  if (tornDown_) return;
  tornDown_ = true;
  if (pages_) pages_->Clear();
  // The controls belong to the window's layout, so these pointers are dropped, not deleted.
  // Messages that still arrive during the fade-out find null and leave the controls alone.
  closeButton_ = nullptr;
  titleLabel_ = nullptr;
  versionLabel_ = nullptr;
  mainTitleLabel_ = nullptr;
  subTitleLabel_ = nullptr;
  // The tab box owns the pages, so each page resets its control pointers first, while it surely
  // exists, and only then does RemoveAll take the pages out. Clearing the array afterwards leaves
  // no pointer to a removed page.
  if (gameButton_ && assetTabs_) {
    for (MainComponents::TabAsset* page : assetPages_) {
      if (page) page->ResetControls();
    }
    assetTabs_->RemoveAll();
  }
  assetPages_ = {};
  gameButton_ = nullptr;
  assetTabs_ = nullptr;
  preDlcArea_.Reset();
  if (jumpLinkBox_) jumpLinkBox_->RemoveAll();
  jumpLinkBox_ = nullptr;
  // The icon leaves the notification area with the window.
  trayData_.reset();
  // From now on every notice of the worker is dropped.
  if (model_.MainWindow() == GetHWND()) model_.SetMainWindow(nullptr);
  // Ends the UI thread's message loop once the messages already queued have been handled.
  PostQuitMessage(0);
}

// ---- Settings.

bool MainForm::OnSettingsClick(ui::EventArgs* event) {
  // Clicks of other controls also bubble up to the root, so everything but the settings button is
  // passed over here.
  if (!event || !event->sender || event->sender->GetName() != L"btn_settings") return true;
  // A click that reaches the window while a dialog holds it disabled (posted input still
  // arrives) opens no second settings window over the first.
  if (!IsWindowEnabled(GetHWND())) return true;
  // Tells whether an automatic update would be allowed right now. It is evaluated once before the
  // settings window opens and again when it closes, so the callback can see whether the applied
  // settings made the difference.
  const auto autoUpdatePossible = [this] {
    return model_.Settings().autoUpdate && !model_.updateErrorShown && !model_.messageBoxOpen &&
           !model_.IsGameRunning();
  };
  const bool possibleBefore = autoUpdatePossible();
  if (!openSettingsWindow) return true;
  openSettingsWindow(GetHWND(), BindWeak([this, possibleBefore, autoUpdatePossible](int32_t result) {
                       // Refreshing the button may start an update, so it happens only on a change
                       // from not possible to possible. If autoUpdate was off before and is on
                       // afterwards, with no error, box or game in the way, the button is
                       // refreshed; if it was already on, nothing is done.
                       if (result != 0 && !possibleBefore && autoUpdatePossible()) UpdateGameButton();
                     }));
  return true;
}

// ---- The main button and the game area.

void MainForm::InitGameArea() {
  gameButton_ = dynamic_cast<ui::Button*>(ControlByName(L"btn_game"));
  assetTabs_ = dynamic_cast<ui::TabBox*>(ControlByName(L"tab_assets"));
  // The button and the tab box are used as a pair. If the layout lacks one of them, both are set
  // to null, which switches the whole game area off in the methods that test them.
  if (!gameButton_ || !assetTabs_) {
    gameButton_ = nullptr;
    assetTabs_ = nullptr;
    return;
  }
  savedButtonTextId_.clear();
  using MainComponents::MakeTabPage;
  using MainComponents::TabAsset;
  // The order must match AssetPage, because the loop index becomes both the tab index and the slot
  // in assetPages_: entry 2 is the download page, selected as kAssetDownload.
  const MainComponents::TabPageSpec<TabAsset> pages[] = {
      {L"main/tab_asset_none.xml", &MakeTabPage<TabAsset, TabAsset>},
      {L"main/tab_asset_setup.xml", &MakeTabPage<TabAsset, MainComponents::TabAssetSetup>},
      {L"main/tab_asset_download.xml", &MakeTabPage<TabAsset, MainComponents::TabAssetDownload>},
      {L"main/tab_asset_check.xml", &MakeTabPage<TabAsset, MainComponents::TabAssetCheck>},
  };
  for (int32_t index = 0; index < static_cast<int32_t>(std::size(pages)); ++index) {
    MainComponents::TabAsset* page = pages[index].make(model_);
    // The layout is built into the page first and InitControls comes last, so that the page's
    // child controls exist by the time it sets them up.
    ui::UiGlobals::BuildIntoBox(page, pages[index].layout, nullptr);
    assetTabs_->AddAt(page, index);
    page->InitControls();
    assetPages_[index] = page;
  }
  gameButton_->AttachEvent(ui::EventKind::Click,
                           BindWeak([this](ui::EventArgs* event) { return OnGameButtonClick(event); }));
  gameButton_->SetTextId(L"STRING_START_GAME", true);
  // The button stays disabled until UpdateGameButton has worked out from the model what it should
  // offer.
  gameButton_->SetEnabled(false);
  assetTabs_->SelectPage(kAssetNone);
}

template <class Page>
Page* MainForm::CurrentAssetPage() const {
  if (!gameButton_ || !assetTabs_) return nullptr;
  const int32_t index = assetTabs_->GetSelectedIndex();
  // The tab box may report an index with no page behind it, such as -1 for no selection, so the
  // range is checked before the array is read.
  if (index < 0 || index >= static_cast<int32_t>(assetPages_.size())) return nullptr;
  // Yields null when the visible page is of another type. This is how progress meant for a page
  // that is not showing gets dropped.
  return dynamic_cast<Page*>(assetPages_[index]);
}

// Works out the button from scratch on each call, and the first matching state wins. A partial
// download is tested before a missing installation, so an interrupted first install offers to
// continue instead of to get the game again. An installed game with no update falls through to the
// defaults: start text, enabled, empty page.
void MainForm::UpdateGameButton() {
  if (!gameButton_ || !assetTabs_) return;
  enum class Automatic { kNone, kContinue, kUpdate };
  Automatic automatic = Automatic::kNone;
  std::wstring textId = L"STRING_START_GAME";
  bool enabled = true;
  int32_t page = kAssetNone;
  // Before the worker's first tick the launcher's own check is still to come: it would replace
  // a check started now, so the button waits for it as it waits while that check runs.
  const bool launcherCheckToCome = !model_.stateMachineStarted;
  // While a check is awaited or the update machine runs, the button is disabled and only its text
  // and page vary.
  if (launcherCheckToCome || UpdateRunning(model_)) {
    const StateSummary current = model_.CurrentStateSummary();
    textId = model_.DownloadsPaused() ? L"STRING_DLC_PAUSED" : L"STRING_START_GAME";
    enabled = false;
    // State ids from kPrepareStateId to kCheckVersionStateId, both included, count as checking and
    // show the check page. Another running state shows the download page, unless the launcher's
    // first check is still to come, which shows the check page regardless of the id.
    const bool checking = current.id >= kPrepareStateId && current.id <= kCheckVersionStateId;
    page = launcherCheckToCome || checking ? kAssetCheck : kAssetDownload;
  } else if (model_.HasPartialDownload()) {
    textId = L"STRING_DOWNLOAD_CONTINUE";
    if (!model_.updateErrorShown && !model_.messageBoxShown && !model_.IsGameRunning()) automatic = Automatic::kContinue;
  } else if (!model_.IsGameInstalled(L"")) {
    textId = L"STRING_GET_GAME";
    page = kAssetSetup;
  } else if (model_.HasGameUpdate()) {
    textId = L"STRING_UPDATE_GAME";
    if (model_.Settings().autoUpdate && !model_.updateErrorShown && !model_.messageBoxOpen && !model_.IsGameRunning()) {
      automatic = Automatic::kUpdate;
    }
  }
  gameButton_->SetTextId(textId, true);
  gameButton_->SetEnabled(enabled);
  // The caption and enabled state are set first; then an automatic continue or update sends the
  // same reports and makes the same StartGameCheck call as a click on that caption would.
  if (automatic != Automatic::kNone) {
    SendGameButtonReports(model_, automatic == Automatic::kContinue ? kContinueReports : kUpdateReports);
    model_.StartGameCheck(true, true);
  }
  // The page was chosen from the state read above, so an automatic start just made does not show
  // in it until a later refresh.
  assetTabs_->SelectPage(page);
  if (assetPages_[page]) assetPages_[page]->RefreshTexts();
}

bool MainForm::OnGameButtonClick(ui::EventArgs* event) {
  if (!event || !gameButton_ || event->sender != gameButton_) return true;
  std::vector<int32_t> freeSlots;
  // A count above zero refuses the click whatever the caption says, so install, continue and
  // update are blocked as well as play.
  if (model_.CountGameInstances(freeSlots) > 0) {
    model_.ShowMessageBox(nullptr, L"STRING_ERROR_NOTICE", L"STRING_ERROR_EXCEED_MAX_GAME_INSTANCE", L"",
                          L"STRING_CONFIRM", nullptr, false);
    return true;
  }
  StartGameCheckFor(gameButton_->GetTextId());
  return true;
}

// The button's text id serves as the command, so the four ids here must match the ones
// UpdateGameButton sets. An id outside them, such as the paused one, starts nothing.
void MainForm::StartGameCheckFor(const std::wstring& textId) {
  if (textId == L"STRING_GET_GAME") {
    // When this returns false, the install stops before the folder is created, the check is
    // started or a report is sent.
    if (!model_.CheckDiskSpaceForInstall(nullptr)) return;
    CreateDirectories(model_.Settings().gamePath);
    model_.StartGameCheck(true, false);
    SendGameButtonReports(model_, kInstallReports);
  } else if (textId == L"STRING_START_GAME") {
    model_.StartGameCheck(true, false);
    SendGameButtonReports(model_, kPlayReports);
  } else if (textId == L"STRING_DOWNLOAD_CONTINUE") {
    model_.StartGameCheck(true, true);
    SendGameButtonReports(model_, kContinueReports);
  } else if (textId == L"STRING_UPDATE_GAME") {
    model_.StartGameCheck(true, true);
    SendGameButtonReports(model_, kUpdateReports);
  }
}

// The same percentage serves two displays: the check page takes it as its progress, the download
// page as the progress of applying. With another page showing, it is dropped.
void MainForm::SetCheckProgress(WPARAM, LPARAM percent) {
  if (auto* check = CurrentAssetPage<MainComponents::TabAssetCheck>()) {
    check->SetProgress(static_cast<double>(percent));
  } else if (auto* download = CurrentAssetPage<MainComponents::TabAssetDownload>()) {
    download->SetApplyProgress(static_cast<double>(percent));
  }
}

void MainForm::OnDownloadSpeed(WPARAM remainingSeconds, LPARAM bytesPerSecond) {
  auto* download = CurrentAssetPage<MainComponents::TabAssetDownload>();
  if (!download) return;
  download->SetSpeed(static_cast<int64_t>(remainingSeconds), static_cast<double>(static_cast<int64_t>(bytesPerSecond)));
}

void MainForm::OnDownloadProgress(WPARAM total, LPARAM downloaded) {
  auto* download = CurrentAssetPage<MainComponents::TabAssetDownload>();
  if (!download) return;
  download->SetProgress(static_cast<int64_t>(total), static_cast<int64_t>(downloaded));
}

void MainForm::OnPauseChanged(LPARAM paused) {
  if (!gameButton_ || !assetTabs_) return;
  if (auto* download = CurrentAssetPage<MainComponents::TabAssetDownload>()) download->SetPaused(paused);
  // Only the value 1 means paused here; another value takes the resume path below. For example,
  // with STRING_START_GAME showing, 1 saves that id and shows the paused text, and a following 0
  // puts STRING_START_GAME back.
  if (paused == 1) {
    // A repeated pause notice keeps the caption saved by the first.
    if (gameButton_->GetTextId() != kPausedTextId) savedButtonTextId_ = gameButton_->GetTextId();
    gameButton_->SetTextId(kPausedTextId, false);
    return;
  }
  // An empty id means that no caption was saved, so a resume without an earlier pause leaves the
  // button's text alone. Clearing it afterwards keeps an old caption from coming back on a
  // repeated resume.
  if (!savedButtonTextId_.empty()) gameButton_->SetTextId(savedButtonTextId_, false);
  savedButtonTextId_.clear();
}
