// The launcher core with the UI hooks the program installs, and the framework started from the
// resource archive as the program starts it; and a skinned window of one of the theme's layout
// folders.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_fonts.h"
#include "launcher/core/launcher_hooks.h"
#include "launcher/core/model_hooks.h"
#include "launcher/windows/ui_hooks.h"
#include "ui/controls/window_impl_base.h"
#include "ui/core/language_table.h"

namespace uihookstest {

inline constexpr const wchar_t* kResourceFolder = L"resources\\";
inline constexpr const wchar_t* kThemeFolder = L"themes\\default";

class UiHooksTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallUiHooks(model_, modelHooks_, launcherHooks_);
    model_.SetHooks(modelHooks_);
  }
  void TearDown() override {
    launcherHooks_.shutdownUi();
    ui::LanguageTable::Instance().Clear();
    ui::LanguageTable::Instance().SetLanguage(L"");
  }

  // The archive the program would open (an outside "resources.zip", else the carried one),
  // then the framework in the language.
  void StartUi(const wchar_t* code) {
    model_.OpenResourceZip();
    InstallLauncherFonts();  // as launcher.exe does before the framework starts
    launcherHooks_.initializeUi(kResourceFolder, kThemeFolder, code);
  }

  LauncherData model_;
  ModelHooks modelHooks_;
  LauncherHooks launcherHooks_;
};

// A skinned window of a layout folder of the theme; it deletes itself when its native window
// goes (or its creation fails).
class ThemeWindow : public ui::WindowImplBase {
 public:
  explicit ThemeWindow(std::wstring folder) : folder_(std::move(folder)) {}
  std::wstring ClassName() const override { return L"UiHooksThemeWindow"; }
  std::wstring LayoutFolder() const override { return folder_; }
  std::wstring LayoutFile() const override { return L"skin.xml"; }

 private:
  std::wstring folder_;
};

}  // namespace uihookstest
