// A list box with its scroll bar on real pixels: the items in view with their texts (in four
// scripts), the thumb half way down the track, drawn from images made here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing/pixels.h"
#include "platform/testing/presented_windows.h"
#include "tests/ui_controls/scroll_fixture.h"
#include "tests/ui_core/window_test_support.h"
#include "ui/core/box_kinds.h"

namespace {

using scrolltest::ScrollTest;
using namespace std::chrono_literals;

// Opaque colours that differ from one another, so a single sampled pixel tells which part was
// drawn there.
constexpr uint32_t kThumb = 0xFF8A8F99;
constexpr uint32_t kThumbEdge = 0xFF6B707A;
constexpr uint32_t kRail = 0xFFE3E5E8;
constexpr uint32_t kEven = 0xFFFFFFFF;
constexpr uint32_t kOdd = 0xFFEEF2F8;

// A filled rectangle image with a one-pixel edge of another colour, written as PNG.
std::wstring WriteBlock(const std::string& name, int width, int height, uint32_t fill, uint32_t edge) {
  platform::testing::Pixels pixels;
  pixels.width = width;
  pixels.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The edge is painted inside the given size, so the image stays exactly width by height.
      const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      pixels.argb.push_back(border ? edge : fill);
    }
  }
  // Made absolute because the result is used as a complete Windows path, with a drive in front and
  // backslashes inside.
  const std::filesystem::path path = std::filesystem::absolute(name);
  EXPECT_TRUE(platform::testing::WritePng(pixels, path.string()));
  // The launcher's view of the host's root is the drive Z:.
  std::wstring windowsPath = L"Z:" + path.wstring();
  for (wchar_t& c : windowsPath) {
    if (c == L'/') c = L'\\';
  }
  return windowsPath;
}

using ListPixelsTest = ScrollTest;

TEST_F(ListPixelsTest, AListScrolledToTheMiddleShowsItsItemsAndTheThumbHalfWayDown) {
  ASSERT_TRUE(AddFont(L"latin", L"DejaVu Sans", 14));
  ui::UiGlobals::colorTable[L"even"] = kEven;
  ui::UiGlobals::colorTable[L"odd"] = kOdd;
  const std::wstring thumb = WriteBlock("thumb.png", 10, 40, kThumb, kThumbEdge);
  const std::wstring rail = WriteBlock("rail.png", 10, 40, kRail, kRail);

  // A window of 300 by 240 pixels; the height returns below as the view height in the scroll
  // range.
  wintest::WindowPtr window = wintest::OpenWindow(RECT{100, 100, 400, 340});
  auto* root = new ui::VBox();
  root->ApplyAttribute(L"bkcolor", L"even");
  window->SetRoot(root);
  auto* list = new ui::ListBox(std::make_unique<ui::VLayout>());
  // Without padding the first visible item starts at y 0, which the sample positions below rely
  // on.
  list->ApplyAttribute(L"padding", L"0,0,0,0");
  list->ApplyAttribute(L"vscrollbar", L"true");
  // Fetched after the vscrollbar attribute is applied, as that is what gives the list its bar.
  ui::ScrollBar* bar = list->GetVerticalScrollBar();
  // With both buttons hidden the track takes the full 240 pixels, and with auto-hide off the bar
  // is there to be sampled.
  bar->ApplyAttributeString(L"width=\"10\" showbutton1=\"false\" showbutton2=\"false\" autohidescroll=\"false\"");
  bar->SetBkStateImage(ui::ControlState::Normal, L"file='" + rail + L"' corner='2,2,2,2'");
  bar->SetThumbStateImage(ui::ControlState::Normal, L"file='" + thumb + L"' corner='2,2,2,2'");
  const wchar_t* texts[] = {L"Item", L"รายการ", L"عنصر", L"項目"};
  for (int i = 0; i < 40; ++i) {
    auto* item = new ui::ListContainerElement();
    item->SetFixedHeight(30, false);
    item->ApplyAttribute(L"bkcolor", i % 2 ? L"odd" : L"even");
    item->ApplyAttribute(L"textpadding", L"12,0,12,0");
    item->ApplyAttribute(L"text", std::wstring(texts[i % 4]) + L" " + std::to_wstring(i));
    list->Add(item);
  }
  root->Add(list);
  // The first paint does the layout that gives the list its range; the second one, after
  // scrolling, draws what is read back.
  wintest::PaintNow(*window);
  const int range = list->GetScrollRange().y;
  ASSERT_EQ(range, 40 * 30 - 240);
  // The range is 1200 - 240 = 960, so this scrolls to 480, exactly the top of item 16.
  list->SetScrollPos(POINT{0, range / 2});
  // Item 20 covers 600 to 630, inside the view of 480 to 720, so selecting it does not move the
  // list. It is drawn at y 120 to 150, away from the rows sampled below.
  list->SelectItem(20, false, false);
  wintest::PaintNow(*window);
  platform::testing::PumpMessages();

  std::optional<platform::testing::PresentedWindow> shown = platform::testing::ReadPresentedWindow(window->GetHWND());
  ASSERT_TRUE(shown.has_value());
  const platform::testing::Pixels& pixels = shown->pixels;
  if (const char* dir = std::getenv("CORVANTH_RENDER_PNG_DIR")) {
    platform::testing::WritePresentedPng(window->GetHWND(), std::string(dir) + "/list_scrolled.png");
  }
  const RECT thumbRect = bar->ThumbRect();
  const LONG thumbMiddle = (thumbRect.top + thumbRect.bottom) / 2;
  EXPECT_NEAR(thumbMiddle, 120, 2) << "half way down a 240-pixel track";
  // The 10-pixel bar fills x 290 to 300, so 295 is its middle, clear of the thumb image's
  // differently coloured edge.
  EXPECT_EQ(pixels.At(295, thumbMiddle), kThumb);
  EXPECT_EQ(pixels.At(295, 5), kRail) << "the rail above the thumb";
  // Item 16 starts at content 480, the view at 480: rows alternate from there.
  EXPECT_EQ(pixels.At(250, 5), kEven);
  // Item 17, an odd one, begins 30 pixels down. The column at 250 lies to the left of the bar.
  EXPECT_EQ(pixels.At(250, 35), kOdd);
  int ink = 0;
  for (int y = 0; y < 30; ++y) {
    // Starts at 12, the left text padding, and counts pixels that differ from the row's
    // background. A low threshold proves there is text without depending on exact glyph shapes.
    for (int x = 12; x < 120; ++x) ink += pixels.At(x, y) != kEven;
  }
  EXPECT_GT(ink, 20) << "the first visible item shows its text";
}

TEST_F(ListPixelsTest, EachPartOfADisabledBarShowsItsDisabledImageOrElseItsNormalOne) {
  constexpr uint32_t kNormal = 0xFF404040, kDisabled = 0xFFC0C0C0, kButton = 0xFF2060A0;
  const std::wstring normal = WriteBlock("normal.png", 10, 10, kNormal, kNormal);
  const std::wstring disabled = WriteBlock("disabled.png", 10, 10, kDisabled, kDisabled);
  const std::wstring button = WriteBlock("button.png", 10, 10, kButton, kButton);
  // The second pass leaves out the disabled images, so the thumb and the button must each fall
  // back to their own normal image.
  for (bool withDisabledImages : {true, false}) {
    ui::ScrollBar bar;
    bar.ApplyAttribute(L"width", L"10");
    bar.SetThumbStateImage(ui::ControlState::Normal, L"file='" + normal + L"'");
    bar.SetButton1StateImage(ui::ControlState::Normal, L"file='" + button + L"'");
    if (withDisabledImages) {
      bar.SetThumbStateImage(ui::ControlState::Disabled, L"file='" + disabled + L"'");
      bar.SetButton1StateImage(ui::ControlState::Disabled, L"file='" + disabled + L"'");
    }
    // Gives the bar something to scroll before it is placed and painted.
    bar.SetScrollRange(100);
    bar.SetPosition(uitest::Rect(0, 0, 10, 100));
    bar.SetEnabled(false);
    std::unique_ptr<ui::IRenderContext> context = NewContext(10, 100);
    // Paints straight into a context of the bar's size, with no window involved, so bar
    // coordinates are also pixel coordinates.
    bar.Paint(context.get(), uitest::Rect(0, 0, 10, 100));
    const platform::testing::Pixels pixels = Read(*context);
    Keep(pixels, withDisabledImages ? "bar_disabled" : "bar_disabled_fallback");
    const RECT thumb = bar.ThumbRect();
    EXPECT_EQ(pixels.At(5, (thumb.top + thumb.bottom) / 2), withDisabledImages ? kDisabled : kNormal);
    // Button 1 sits at the top end of the bar, and y 5 falls inside it.
    EXPECT_EQ(pixels.At(5, 5), withDisabledImages ? kDisabled : kButton) << "button 1";
  }
}

}  // namespace
