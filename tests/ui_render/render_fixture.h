// What the render tests share: GDI+ started for each test, a factory and contexts, fonts and
// colours in the framework's tables, and pixel read-back. Set CORVANTH_RENDER_PNG_DIR to a
// folder to keep a PNG of each scene a test draws, for a person to look at.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <cstring>
#include <memory>
#include <string>

#include "base/text_anti_alias.h"
#include "platform/testing/pixels.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/render/render_context.h"
#include "ui/core/ui_globals.h"
#include "ui/render/render_factory_gdiplus.h"

namespace rendertest {

using platform::testing::Pixels;

class RenderTest : public testing::Test {
 protected:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
  }

  void TearDown() override {
    for (auto& [id, record] : ui::UiGlobals::fontTable) {
      DeleteObject(record->font);
      Gdiplus::DllExports::GdipDeleteFont(record->gdiplusFont);
    }
    ui::UiGlobals::fontTable.clear();
    ui::UiGlobals::colorTable.clear();
    ui::UiGlobals::defaultFontId.clear();
    ui::DpiScale::Instance().SetEnabled(false);
    ui::DpiScale::Instance().SetPercent(100);
    Gdiplus::GdiplusShutdown(token_);
  }

  std::unique_ptr<ui::IRenderContext> NewContext(int width, int height) {
    std::unique_ptr<ui::IRenderContext> context = factory_.CreateRenderContext();
    EXPECT_TRUE(context->Resize(width, height, true));
    return context;
  }

  static Pixels Read(ui::IRenderContext& context) { return platform::testing::ReadDCPixels(context.GetDC()); }

  // Adds a font the way the framework's font table holds one; false when the face is missing.
  static bool AddFont(const std::wstring& id, const std::wstring& face, int pixels, bool bold = false) {
    LOGFONTW logfont = {};
    logfont.lfHeight = -pixels;
    logfont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    logfont.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(logfont.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    HDC screen = GetDC(nullptr);
    Gdiplus::GpFont* font = nullptr;
    const Gdiplus::GpStatus status = Gdiplus::DllExports::GdipCreateFontFromLogfontW(screen, &logfont, &font);
    ReleaseDC(nullptr, screen);
    if (status != Gdiplus::Ok) return false;
    auto record = std::make_unique<ui::FontRecord>();
    record->font = CreateFontIndirectW(&logfont);
    record->faceName = face;
    record->size = pixels;
    record->bold = bold;
    record->gdiplusFont = font;
    ui::UiGlobals::fontTable[id] = std::move(record);
    return true;
  }

  // Keeps a PNG of the pixels when the developer asked for them.
  static void Keep(const Pixels& pixels, const std::string& name) {
    const char* dir = std::getenv("CORVANTH_RENDER_PNG_DIR");
    if (dir) platform::testing::WritePng(pixels, std::string(dir) + "/" + name + ".png");
  }

  ui::RenderFactory_GdiPlus factory_;

 private:
  ULONG_PTR token_ = 0;
};

// Font ids of the four scripts the launcher shows, in faces Debian carries.
inline const std::wstring kLatin = L"Latin";
inline const std::wstring kThai = L"Thai";
inline const std::wstring kArabic = L"Arabic";
inline const std::wstring kJapanese = L"Japanese";

// Anti-aliased text tests with a font per script: Latin at `kLatinPixels`, the others at
// `kScriptPixels`.
template <int kLatinPixels, int kScriptPixels>
class ScriptTextTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_TRUE(AddFont(kLatin, L"DejaVu Sans", kLatinPixels));
    ASSERT_TRUE(AddFont(kThai, L"Loma", kScriptPixels));
    ASSERT_TRUE(AddFont(kArabic, L"DejaVu Sans", kScriptPixels));
    ASSERT_TRUE(AddFont(kJapanese, L"Noto Sans CJK JP", kScriptPixels));
    TextAntiAlias = true;
  }
  void TearDown() override {
    TextAntiAlias = false;
    RenderTest::TearDown();
  }
};

// Channels of a premultiplied pixel.
inline uint8_t A(uint32_t p) { return static_cast<uint8_t>(p >> 24); }
inline uint8_t R(uint32_t p) { return static_cast<uint8_t>(p >> 16); }
inline uint8_t G(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
inline uint8_t B(uint32_t p) { return static_cast<uint8_t>(p); }

// The bounding box of the pixels with any alpha; empty (0, 0, 0, 0) when there are none.
inline RECT InkBox(const Pixels& pixels) {
  RECT box = {pixels.width, pixels.height, 0, 0};
  bool any = false;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      if (A(pixels.At(x, y)) == 0) continue;
      any = true;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  }
  return any ? box : RECT{0, 0, 0, 0};
}

}  // namespace rendertest
