// A whole window of the value controls painted on real pixels, as a person sees it: a tab box
// whose page holds progress bars (a colour fill, a cut image, a vertical bar) with texts in
// four scripts, a slider with its thumb image, and circular progress with a gradient and an
// indicator. Set CORVANTH_RENDER_PNG_DIR to keep the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/image_fixtures.h"
#include "tests/support/file_bytes.h"
#include "tests/ui_controls/controls_fixture.h"
#include "ui/controls/circle_progress.h"
#include "ui/controls/control_tags.h"
#include "ui/controls/slider.h"
#include "ui/controls/tab_box.h"
#include "ui/core/layout_builder.h"

namespace {

using uitest::Rect;

const wchar_t kLayout[] = LR"(<Window>
<Box bkcolor="face">
  <Label text="Downloads" font="latin" width="200" height="24" margin="12,6,0,0" normaltextcolor="ink"/>
  <TabBox name="tabs" width="416" height="236" margin="12,34,0,0" bkcolor="page" selectedid="1">
    <Box name="empty"/>
    <Box name="values">
      <Progress name="latin" text="Game files 40%" font="latin" normaltextcolor="ink" progresscolor="green"
                bkcolor="track" value="40" width="260" height="18" margin="12,12,0,0"/>
      <Progress name="thai" text="กำลังดาวน์โหลด 65%" font="thai" normaltextcolor="ink" progressimage="file='stripes.png'"
                isstretchfore="false" bkcolor="track" value="65" width="260" height="20" margin="12,40,0,0"/>
      <Progress name="arabic" text="جارٍ التنزيل 20%" font="arabic" normaltextcolor="ink" progressimage="file='bar.png'"
                bkcolor="track" value="20" width="260" height="20" margin="12,70,0,0"/>
      <Progress name="japanese" text="ダウンロード中 85%" font="cjk" normaltextcolor="ink" progresscolor="blue"
                bkcolor="track" value="85" width="260" height="20" margin="12,100,0,0"/>
      <Progress name="vertical" hor="false" progresscolor="green" bkcolor="track" value="70" width="12" height="108"
                margin="290,12,0,0"/>
      <Slider name="volume" progresscolor="blue" bkcolor="track" progressbarpadding="0,7,0,7" thumbsize="16,16"
              thumbnormalimage="file='thumb.png'" value="30" width="260" height="20" margin="12,140,0,0"/>
      <CircleProgress name="ring" bgcolor="track" fgcolor="blue" gradientcolor="green" circlewidth="8" value="70"
                      text="70%" font="latin" normaltextcolor="ink" align="vcenter" width="90" height="90"
                      margin="312,20,0,0"/>
      <CircleProgress name="dial" bgcolor="track" fgcolor="green" circlewidth="4" indicator="dot.png" value="35"
                      clockwise="false" width="60" height="60" margin="327,140,0,0"/>
    </Box>
  </TabBox>
</Box>
</Window>)";

std::vector<uint32_t> Pixels(int width, int height, uint32_t (*colour)(int x, int y, int width, int height)) {
  std::vector<uint32_t> argb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) argb.push_back(colour(x, y, width, height));
  }
  return argb;
}

// Our own images: striped orange bars (one as wide as the bar it is cut to, one squeezed into
// the filled part), a round thumb with a rim and a small round indicator.
void WriteImages() {
  auto write = [](const std::string& name, int width, int height, uint32_t (*colour)(int, int, int, int)) {
    const auto png = imagefixtures::MakePng(width, height, Pixels(width, height, colour));
    testsupport::WriteFileBytes("res/" + name, std::string(png.begin(), png.end()));
  };
  auto stripes = [](int x, int y, int, int) -> uint32_t { return ((x + y) / 4) % 2 ? 0xFFFF9A1A : 0xFFFFB84D; };
  write("bar.png", 64, 16, stripes);
  write("stripes.png", 260, 20, stripes);
  auto disc = [](int x, int y, int width, int height) -> uint32_t {
    const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
    const double r = std::sqrt(dx * dx + dy * dy), outer = width / 2.0;
    if (r > outer) return 0;
    return r > outer - 2 ? 0xFF2A4A8A : 0xFFFFFFFF;
  };
  write("thumb.png", 16, 16, disc);
  write("dot.png", 10, 10, disc);
}

class ProgressWindowTest : public controlstest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(AddFont(L"thai", L"Loma", 13));
    ASSERT_TRUE(AddFont(L"arabic", L"DejaVu Sans", 13));
    ASSERT_TRUE(AddFont(L"cjk", L"Noto Sans CJK JP", 13));
    ASSERT_TRUE(AddFont(L"latin", L"DejaVu Sans", 13));
    auto& colours = ui::UiGlobals::colorTable;
    colours[L"face"] = 0xFFF4F1EA;
    colours[L"page"] = 0xFFFFFFFF;
    colours[L"track"] = 0xFFDAD6CC;
    colours[L"ink"] = 0xFF202020;
    colours[L"green"] = 0xFF3AA655;
    colours[L"blue"] = 0xFF2F6FD6;
    WriteImages();
    ui::UiGlobals::SetResourceRoot(L"res/");
    ui::RegisterTextControls();
  }
  void TearDown() override {
    ui::UiGlobals::resourceRoot.clear();
    ControlsTest::TearDown();
  }
};

TEST_F(ProgressWindowTest, TheValueControlsLookRightTogether) {
  ui::LayoutBuilder builder;
  ui::Control* built = builder.Build(kLayout, nullptr, window_.get(), nullptr, nullptr);
  ASSERT_NE(built, nullptr);
  root_->Add(built);
  const int width = 440, height = 282;
  auto context = NewContext(width, height);
  const RECT all = Rect(0, 0, width, height);
  root_->SetPosition(all);
  root_->Paint(context.get(), all);
  root_->PaintChildren(context.get(), all);
  const rendertest::Pixels pixels = Read(*context);
  Keep(pixels, "ProgressWindow");

  auto* tabs = dynamic_cast<ui::TabBox*>(window_->ControlByName(L"tabs"));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetSelectedIndex(), 1);
  // The green fill ends at 40 % of the first bar; the track shows after it.
  ui::Control* latin = window_->ControlByName(L"latin");
  const RECT bar = latin->position;
  const LONG filledEnd = bar.left + (bar.right - bar.left) * 40 / 100;
  EXPECT_EQ(pixels.At(filledEnd - 2, bar.bottom - 2) & 0xFFFFFF, 0x3AA655u);
  EXPECT_EQ(pixels.At(filledEnd + 2, bar.bottom - 2) & 0xFFFFFF, 0xDAD6CCu);
  // The slider's thumb image sits at 30 %: its white middle at the thumb's centre.
  auto* slider = dynamic_cast<ui::Slider*>(window_->ControlByName(L"volume"));
  ASSERT_NE(slider, nullptr);
  const RECT thumb = slider->GetThumbRect();
  EXPECT_EQ(pixels.At((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2) & 0xFFFFFF, 0xFFFFFFu);
  auto* dial = dynamic_cast<ui::CircleProgress*>(window_->ControlByName(L"dial"));
  ASSERT_NE(dial, nullptr);
  EXPECT_NE(dial->GetIndicator(), nullptr);
}

}  // namespace
