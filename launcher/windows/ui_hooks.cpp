#include "launcher/windows/ui_hooks.h"

#include <windows.h>

#include <memory>
#include <string>

#include "base/text_encoding.h"
#include "launcher/core/launcher_fonts.h"
#include "launcher/windows/main_form.h"
#include "launcher/windows/notify_tray_data.h"
#include "ui/controls/control_tags.h"
#include "ui/controls/window_impl_base.h"
#include "ui/core/language_table.h"
#include "ui/core/resource_zip.h"
#include "ui/core/ui_globals.h"
#include "ui/render/render_factory_gdiplus.h"

namespace {

// The faces the launcher chose for the framework's "system" and "button" fonts (the fonts it
// carries, once installed); read when the framework starts and when it reloads its resources.
void ApplyLauncherFontFamilies() {
  using ui::UiGlobals;
  UiGlobals::systemFontFamily = LauncherUiFontFamilies.systemFontFamily;
  UiGlobals::systemBoldFontFamily = LauncherUiFontFamilies.systemBoldFontFamily;
  UiGlobals::systemItalicFontFamily = LauncherUiFontFamilies.systemItalicFontFamily;
  UiGlobals::buttonFontFamily = LauncherUiFontFamilies.buttonFontFamily;
  UiGlobals::buttonBoldFontFamily = LauncherUiFontFamilies.buttonBoldFontFamily;
  UiGlobals::buttonItalicFontFamily = LauncherUiFontFamilies.buttonItalicFontFamily;
}

}  // namespace

void InstallUiHooks(LauncherData& model, ModelHooks& modelHooks, LauncherHooks& launcherHooks) {
  using ui::LanguageTable;
  using ui::ResourceZip;
  using ui::UiGlobals;

  // Any thread: each lookup uses one snapshot of the table.
  modelHooks.languageText = [](const std::wstring& key) {
    const auto texts = LanguageTable::Instance().Snapshot();
    return texts->strings.empty() ? key : texts->Text(key);
  };
  modelHooks.setStringOverride = [](const std::wstring& key, const std::wstring& text) {
    LanguageTable::Instance().SetOverride(key, text);
  };
  // Any thread. Until the framework has started, the language of the settings.
  modelHooks.uiLanguage = [&model] {
    const std::wstring code = LanguageTable::Instance().Language();
    return code.empty() ? WideFromMultiByte(model.Settings().languageCode, kUtf8CodePage) : code;
  };
  // UI thread: the framework reads its language when it reloads its resources.
  modelHooks.setUiLanguage = [](const std::wstring& code) {
    UiGlobals::language = code;
    LanguageTable::Instance().SetLanguage(code);
  };
  modelHooks.setUiChannel = [](const std::wstring& channel) { UiGlobals::channel = channel; };
  modelHooks.setUiImageLanguage = [](const std::wstring& code) { UiGlobals::imageLanguage = code; };
  modelHooks.reloadUiResources = [] {
    ApplyLauncherFontFamilies();
    UiGlobals::ReloadResources(std::wstring(), nullptr);
  };
  modelHooks.readResourceFile = [](const std::wstring& name, std::string& content) {
    return UiGlobals::ReadResourceFile(name, content);
  };
  modelHooks.closeResourceZip = [] { UiGlobals::CloseResourceZip(); };
  modelHooks.openResourceZipFile = [](const std::wstring& path) { return ResourceZip::OpenFile(path); };
  modelHooks.openResourceZipMemory = [](const void* data, size_t size) { return ResourceZip::OpenMemory(data, size); };

  // A window whose layout cannot be built tells the user which file, with no owner: the
  // window that would have owned it may be the one that failed.
  ui::WindowImplBase::errorBox = [](const std::wstring& text, const std::wstring& caption) {
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_ICONERROR);
  };

  // Balloons that other processes ask for show on the main window's tray icon.
  MainForm::showTrayBalloon = &ShowTrayBalloonOf;

  launcherHooks.initializeUi = [](const std::wstring& folder, const std::wstring& themeFolder,
                                  const std::wstring& languageCode) {
    ui::RegisterTextControls();
    ApplyLauncherFontFamilies();
    UiGlobals::Initialize(folder, nullptr, themeFolder, languageCode, std::make_unique<ui::RenderFactory_GdiPlus>());
  };
  launcherHooks.shutdownUi = [] { UiGlobals::Shutdown(); };
}
