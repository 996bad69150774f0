// The texts a window's paint passes drew, as a test in this process and one in another read
// them: what a repaint covers is replaced, what it leaves keeps its text.
#include <gtest/gtest.h>
#include <windows.h>
#include <gdiplus.h>
#include <objidl.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/drawn_texts.h"
#include "tests/platform/window_helpers.h"
#include "tests/support/test_dirs.h"

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using platform::testing::DrawnText;

struct Label {
  RectF layout;
  std::wstring text;
};

std::vector<LONG> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

std::vector<std::wstring> TextsOf(const std::vector<DrawnText>& drawn) {
  std::vector<std::wstring> texts;
  for (const DrawnText& text : drawn) texts.push_back(text.text);
  return texts;
}

class DrawnTextsTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::testing::KeepDrawnTexts(true);
    GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    ASSERT_EQ(GdipCreateFontFamilyFromName(L"DejaVu Sans", nullptr, &family_), Ok);
    ASSERT_EQ(GdipCreateFont(family_, 14, FontStyleRegular, UnitPixel, &font_), Ok);
    GdipCreateSolidFill(0xFFFFFFFF, &brush_);
    // The window paints its labels over a background, as the launcher's windows do.
    windows_.SetHandler([this](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message != WM_PAINT) return std::nullopt;
      PAINTSTRUCT paint = {};
      BeginPaint(window, &paint);
      GpGraphics* graphics = nullptr;
      GdipCreateFromHDC(paint.hdc, &graphics);
      GdipGraphicsClear(graphics, 0xFF202020);
      for (const Label& label : labels_) {
        GdipDrawString(graphics, label.text.c_str(), -1, font_, &label.layout, nullptr, brush_);
      }
      GdipDeleteGraphics(graphics);
      EndPaint(window, &paint);
      return 0;
    });
    window_ = windows_.CreateAt({0, 0, 300, 200}, WS_POPUP | WS_VISIBLE);
  }
  void TearDown() override {
    platform::testing::KeepDrawnTexts(false);
    DestroyWindow(window_);
    GdipDeleteBrush(brush_);
    GdipDeleteFont(font_);
    GdipDeleteFontFamily(family_);
    GdiplusShutdown(token_);
  }

  // Repaints the part of the window given, or all of it.
  void Repaint(const RECT* part = nullptr) {
    InvalidateRect(window_, part, FALSE);
    UpdateWindow(window_);
  }

  platformtest::LoggingWindowClass windows_{L"DrawnTextsWindow"};
  HWND window_ = nullptr;
  std::vector<Label> labels_ = {{RectF(10, 10, 120, 30), L"Install"}, {RectF(10, 120, 200, 30), L"Install location"}};

 private:
  ULONG_PTR token_ = 0;
  GpFontFamily* family_ = nullptr;
  GpFont* font_ = nullptr;
  GpSolidFill* brush_ = nullptr;
};

TEST_F(DrawnTextsTest, ARepaintReplacesTheTextsItCoversAndKeepsTheRest) {
  Repaint();
  std::vector<DrawnText> drawn = platform::testing::DrawnTexts(window_);
  ASSERT_EQ(TextsOf(drawn), (std::vector<std::wstring>{L"Install", L"Install location"}));
  // Each box is where the letters went, inside the label's layout.
  EXPECT_GE(drawn[0].box.left, 10);
  EXPECT_GE(drawn[0].box.top, 10);
  EXPECT_LE(drawn[0].box.right, 130);
  EXPECT_LE(drawn[0].box.bottom, 40);
  EXPECT_GT(drawn[0].box.right - drawn[0].box.left, 20);

  // Only the first label's part is repainted, with another text: the second keeps its own.
  labels_[0].text = L"Play";
  labels_[1].text = L"not drawn, outside the update";
  const RECT first = {0, 0, 300, 50};
  Repaint(&first);
  EXPECT_EQ(TextsOf(platform::testing::DrawnTexts(window_)), (std::vector<std::wstring>{L"Install location", L"Play"}));

  // A blank text shows nothing; the text it replaced is gone.
  labels_[0].text = L"  ";
  Repaint(&first);
  EXPECT_EQ(TextsOf(platform::testing::DrawnTexts(window_)), (std::vector<std::wstring>{L"Install location"}));

  // Half a text's place repainted without it: what is left of it still shows.
  const RECT half = {0, 100, 300, 135};
  labels_[1].text = L"Install location";
  labels_.pop_back();
  Repaint(&half);
  EXPECT_EQ(TextsOf(platform::testing::DrawnTexts(window_)), (std::vector<std::wstring>{L"Install location"}));
}

TEST_F(DrawnTextsTest, AnotherProcessReadsThemFromTheFileOfTheWindow) {
  const std::string folder = testsupport::TestDir() + "/texts";
  std::filesystem::create_directories(folder);
  setenv(platform::testing::kDrawnTextsDirVariable, folder.c_str(), 1);
  labels_[0].text = L"C:\\new\\game";
  labels_[1].text = L"two\nlines ⁦٣٠٪⁩";
  Repaint();
  unsetenv(platform::testing::kDrawnTextsDirVariable);
  const std::vector<DrawnText> read = platform::testing::ReadDrawnTextsFile(folder, window_);
  const std::vector<DrawnText> own = platform::testing::DrawnTexts(window_);
  ASSERT_EQ(TextsOf(read), TextsOf(own));
  ASSERT_EQ(read.size(), 2u);
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(Edges(read[i].box), Edges(own[i].box)) << i;
  }
  EXPECT_TRUE(platform::testing::ReadDrawnTextsFile(folder, reinterpret_cast<HWND>(0x7777)).empty());
}

// A destroyed window shows nothing: its texts are gone for a reader in this process and in
// another, and a later window is not mistaken for it.
TEST_F(DrawnTextsTest, ADestroyedWindowsTextsAreGone) {
  const std::string folder = testsupport::TestDir() + "/texts";
  std::filesystem::create_directories(folder);
  setenv(platform::testing::kDrawnTextsDirVariable, folder.c_str(), 1);
  Repaint();
  ASSERT_EQ(platform::testing::DrawnTexts(window_).size(), 2u);
  ASSERT_EQ(platform::testing::ReadDrawnTextsFile(folder, window_).size(), 2u);
  ASSERT_TRUE(DestroyWindow(window_));
  unsetenv(platform::testing::kDrawnTextsDirVariable);
  EXPECT_TRUE(platform::testing::DrawnTexts(window_).empty());
  EXPECT_TRUE(platform::testing::ReadDrawnTextsFile(folder, window_).empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
