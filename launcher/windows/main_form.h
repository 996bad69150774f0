// The launcher's main window: a skinned window of the layout "main/skin.xml" and the window
// class "Launcher", and the hub of the launcher's private window messages. The worker reports
// the update machine's progress to it, the UI thread's tick reaches it, a second instance asks
// it to show itself, another process may ask it for a tray balloon (WM_COPYDATA), and the game
// client registers its windows with it and asks it about the pre-download. It holds the main
// button and the game area beside it (the asset pages), asks its close questions and hides to
// the tray or exits.
//
// Threads: created and used on the UI thread; other threads reach it only by messages. It reads
// the update machine only through the model's published summary, never a State object. The
// object belongs to its native window and is deleted when that window is destroyed.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "launcher/windows/notify_tray_data.h"
#include "launcher/windows/predlc_area.h"
#include "launcher/windows/tray_balloon_request.h"
#include "ui/controls/button.h"
#include "ui/controls/label.h"
#include "ui/controls/window_impl_base.h"

class LauncherData;

namespace MainComponents {
class MainPages;
class TabAsset;
}  // namespace MainComponents

namespace ui {
class Box;
class TabBox;
}  // namespace ui

class MainForm : public ui::WindowImplBase {
 public:
  static constexpr const wchar_t* kClassName = L"Launcher";
  static constexpr const wchar_t* kWindowName = L"Launcher";
  // Caption, system menu, sizing frame and minimise box; no maximise box.
  static constexpr DWORD kStyle = 0xCE0000;

  // The asset pages of "tab_assets", by index.
  enum AssetPage : int32_t { kAssetNone = 0, kAssetSetup = 1, kAssetDownload = 2, kAssetCheck = 3 };

  // Shows a tray balloon for another process's request (the tray icon's code installs it);
  // while it is empty a request is read and dropped.
  static std::function<void(HWND mainWindow, const TrayBalloonRequest& request)> showTrayBalloon;
  // Opens the settings window over the main window; `closed` runs on the UI thread with its
  // result (non-zero: settings were applied). False when it could not be opened. Installed by
  // the settings window's code; while it is empty the settings button opens nothing.
  static std::function<bool(HWND owner, std::function<void(int32_t)> closed)> openSettingsWindow;

  // Creates the window (no parent, layered, sized by its layout) and centres it in the work
  // area; null when that fails. The window records itself with LauncherData::SetMainWindow
  // while its layout is bound.
  static MainForm* Create(LauncherData& model);

  // Shows the window and makes it the foreground window.
  void Show();
  using ui::WindowImplBase::Show;
  HWND handle() const { return GetHWND(); }

  std::wstring ClassName() const override { return kClassName; }
  LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnLayoutReady() override;
  // The layout's browser places ("CefControl"): browser controls, or placeholders without the
  // browser library.
  ui::Control* CreateCustomControl(const std::wstring& tag) override;
  LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  std::wstring LayoutFolder() const override { return L"main"; }
  std::wstring LayoutFile() const override { return L"skin.xml"; }

  // The user's close request (the close button, SC_CLOSE): asks first while an update or a
  // pre-download would be cut short, then ShutdownOrHide.
  void RequestClose();
  // The first close after a first run asks what closing should do; otherwise hides to the tray
  // or exits, by the setting "closeToHide".
  void ShutdownOrHide();
  bool OnSettingsClick(ui::EventArgs* event);
  // The UI framework's live windows changed: a language change waiting since the settings
  // window is applied now that it has closed.
  void OnWindowListChanged();

  // ---- The main button and the game area.

  // Binds "btn_game" and "tab_assets" and builds the asset pages.
  void InitGameArea();
  // The button's text, enabled state and page from the model; continues an interrupted
  // download or starts an available update by itself where the model allows.
  void UpdateGameButton();
  bool OnGameButtonClick(ui::EventArgs* event);
  void SetCheckProgress(WPARAM wParam, LPARAM lParam);
  // Posters, news, jump links and the announcement page; null before the layout is bound.
  MainComponents::MainPages* Pages() const { return pages_.get(); }

  PreDlcArea& PreDownloadArea() { return preDlcArea_; }

 private:
  explicit MainForm(LauncherData& model);
  ~MainForm() override;

  void OnShowMain(WPARAM check, LPARAM enterGame);
  void OnHideToTray();
  void OnExitLauncher();
  void OnCopyData(const COPYDATASTRUCT* data);
  void OnCloseConfirmResult(int32_t result);
  void OnShutdownOptionResult(int32_t index);
  // The titles and the version from the model.
  void RefreshTitles();
  // The asset page at the tab box's current index, of that type; null otherwise.
  template <class Page>
  Page* CurrentAssetPage() const;
  void OnDownloadSpeed(WPARAM remainingSeconds, LPARAM bytesPerSecond);
  void OnDownloadProgress(WPARAM total, LPARAM downloaded);
  void OnPauseChanged(LPARAM paused);
  // Sends the four reports of the caption's action and starts the game check.
  void StartGameCheckFor(const std::wstring& textId);
  // The window's content goes, the model forgets the window and the UI loop ends; once.
  void TearDown();

  LauncherData& model_;
  ui::Button* closeButton_ = nullptr;
  ui::Label* titleLabel_ = nullptr;
  ui::Label* versionLabel_ = nullptr;
  ui::Label* mainTitleLabel_ = nullptr;
  ui::Label* subTitleLabel_ = nullptr;
  ui::TabBox* assetTabs_ = nullptr;
  // The pages of assetTabs_ by index (AssetPage); the tab box owns them.
  std::array<MainComponents::TabAsset*, 4> assetPages_{};
  ui::Button* gameButton_ = nullptr;
  // The button's text id while the downloads are paused.
  std::wstring savedButtonTextId_;
  ui::Box* jumpLinkBox_ = nullptr;
  // Posters, news, jump links and the announcement page (main_pages.h).
  std::unique_ptr<MainComponents::MainPages> pages_;
  // The pre-download area beside the main button.
  PreDlcArea preDlcArea_;
  // The tray icon and its menu, from the layout binding to the close.
  std::unique_ptr<NotifyTrayData> trayData_;
  bool tornDown_ = false;
};
