// What the text control tests share: the real render layer as the framework's render factory,
// fonts and colours in the framework's tables, a headless window whose render context the
// controls measure and paint with, and language texts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/ui_core/recording_context.h"
#include "tests/ui_core/ui_test_support.h"
#include "tests/ui_render/render_fixture.h"
#include "ui/core/language_table.h"
#include "ui/core/ui_globals.h"
#include "ui/render/render_factory_gdiplus.h"

namespace controlstest {

// Records the texts drawn, in order.
class TextRecorder : public uitest::RecordingContext {
 public:
  struct Text {
    RECT rect;
    std::wstring text;
    DWORD color;
    int fade;
  };
  std::vector<Text> texts;

  void DrawText(const RECT& rect, const std::wstring& text, DWORD color, const std::wstring&, UINT, uint8_t fade,
                bool) override {
    texts.push_back(Text{rect, text, color, fade});
  }
};


class ControlsTest : public rendertest::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ui::UiGlobals::renderFactory = std::make_unique<ui::RenderFactory_GdiPlus>();
    ASSERT_TRUE(AddFont(L"latin", L"DejaVu Sans", 14));
    ui::UiGlobals::defaultFontId = L"latin";
    ui::UiGlobals::colorTable[L"textdefaultcolor"] = 0xFF000000;
    ui::UiGlobals::colorTable[L"textdefaultdisablecolor"] = 0xFF808080;
    ui::UiGlobals::colorTable[L"red"] = 0xFFFF0000;
    ui::UiGlobals::colorTable[L"blue"] = 0xFF0000FF;
    ui::LanguageTable::Instance().LoadMemory("STRING_CONFIRM=Confirm\nSTRING_CANCEL=Cancel\n");
    window_ = std::make_unique<uitest::TestWindow>();
    root_ = new ui::Box();
    window_->SetRoot(root_);
  }

  void TearDown() override {
    window_.reset();
    ui::LanguageTable::Instance().Clear();
    ui::UiGlobals::renderFactory.reset();
    RenderTest::TearDown();
  }

  // Adds the control to the window's root and places it.
  template <typename T>
  T* Place(T* control, RECT rect) {
    root_->Add(control);
    control->SetPosition(rect);
    return control;
  }

  std::unique_ptr<uitest::TestWindow> window_;
  ui::Box* root_ = nullptr;
};

}  // namespace controlstest
