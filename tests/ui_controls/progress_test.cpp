// Progress bars, sliders and circular progress: their rectangles as tables, what they paint
// through a recording render context and on real pixels, and the slider played by the user's
// mouse and wheel.
#include "ui/controls/progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/user_input.h"
#include "tests/platform/image_fixtures.h"
#include "tests/support/file_bytes.h"
#include "tests/ui_controls/controls_fixture.h"
#include "tests/ui_core/window_test_support.h"
#include "ui/controls/circle_progress.h"
#include "ui/controls/slider.h"
#include "ui/core/ui_globals.h"

namespace {

using uitest::Rect;
using uitest::Values;

// Stands in for decoded images: any name decodes to a 64 x 16 image with one frame, a
// different (never touched) frame pointer for each name.
class FakeImages {
 public:
  FakeImages() : saved_(ui::UiGlobals::imageDecoder) {
    ui::UiGlobals::imageDecoder = [](const std::wstring& key) {
      auto image = std::make_unique<ui::ImageInfo>();
      image->width = 64;
      image->height = 16;
      // Setting the lowest bit before the shift keeps the pointer from being null, and the shift
      // leaves it 16-byte aligned like a real allocation. Tests compare these pointers to tell
      // which image was drawn.
      image->frameImages = {reinterpret_cast<Gdiplus::GpImage*>((std::hash<std::wstring>()(key) | 1) << 4)};
      return image;
    };
  }
  ~FakeImages() { ui::UiGlobals::imageDecoder = saved_; }

 private:
  decltype(ui::UiGlobals::imageDecoder) saved_;  // the real decoder, put back afterwards
};

template <class T>
std::unique_ptr<T> Make(RECT rect, const std::vector<std::pair<std::wstring, std::wstring>>& attributes) {
  auto control = std::make_unique<T>();
  // Attributes are applied in the order listed and before the control gets its position, so a case
  // can set a range and then a value in it.
  for (const auto& [name, value] : attributes) control->ApplyAttribute(name, value);
  control->SetPosition(rect);
  return control;
}

struct BarCase {
  std::string name;
  RECT position;
  std::vector<std::pair<std::wstring, std::wstring>> attributes;
  // Relative to the control's own corner, not to the window: a bar at 10,20 still starts its
  // filled part at 0,0.
  RECT progressRect;
};

// The filled part: (value - min) of the span of the width from the left, or of the height up
// from the bottom.
TEST(ProgressGeometry, TheFilledPartFollowsTheValue) {
  // The vertical bar is 40 high, so 25 % is 10 pixels and the top edge is 40 - 10 = 30. In the
  // shifted range, 0 lies 50 above the minimum of -50 in a span of 100, which gives half the
  // width.
  const BarCase cases[] = {
      {"horizontal", {10, 20, 210, 32}, {{L"value", L"25"}}, {0, 0, 50, 12}},
      {"vertical", {0, 0, 12, 40}, {{L"value", L"25"}, {L"hor", L"false"}}, {0, 30, 12, 40}},
      {"a shifted range", {0, 0, 100, 12}, {{L"min", L"-50"}, {L"max", L"50"}, {L"value", L"0"}}, {0, 0, 50, 12}},
      {"a fraction keeps its integer part", {0, 0, 100, 12}, {{L"value", L"12.5"}}, {0, 0, 12, 12}},
      {"beyond the maximum", {0, 0, 100, 12}, {{L"value", L"150"}}, {0, 0, 100, 12}},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto bar = Make<ui::Progress>(c.position, c.attributes);
    EXPECT_EQ(Values(bar->GetProgressRect()), Values(c.progressRect));
  }
}

// The slider's fill ends at the thumb's centre; the thumb moves along the free track (the
// width less the thumb). No free track puts the thumb at the start.
TEST(ProgressGeometry, TheSliderThumbRidesOnTheFreeTrack) {
  struct Case {
    std::string name;
    RECT position;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    // The thumb is in window coordinates, while the progress rectangle is relative to the slider.
    // With a width of 110 and a thumb of 10 the free track is 100, so value 50 puts the thumb at
    // 100 + 50 = 150 and ends the fill at 50 + 5 = 55. Upright, value 25 gives a thumb top of 100
    // - 25 = 75 and a fill from 80 down.
    RECT thumb, progress;
  } cases[] = {
      {"at the minimum", {100, 50, 210, 70}, {{L"value", L"0"}}, {100, 55, 110, 65}, {0, 0, 5, 20}},
      {"half way", {100, 50, 210, 70}, {{L"value", L"50"}}, {150, 55, 160, 65}, {0, 0, 55, 20}},
      {"at the maximum", {100, 50, 210, 70}, {{L"value", L"100"}}, {200, 55, 210, 65}, {0, 0, 105, 20}},
      {"vertical", {0, 0, 20, 110}, {{L"hor", L"false"}, {L"value", L"25"}}, {5, 75, 15, 85}, {0, 80, 20, 110}},
      {"a bigger thumb", {0, 0, 110, 30}, {{L"thumbsize", L"30,20"}, {L"value", L"50"}}, {40, 5, 70, 25}, {0, 0, 55, 30}},
      {"no free track", {0, 0, 10, 10}, {{L"value", L"70"}}, {0, 0, 10, 10}, {0, 0, 5, 10}},
      {"a range of max <= min", {0, 0, 110, 20}, {{L"min", L"50"}, {L"max", L"50"}, {L"value", L"50"}},
       {0, 5, 10, 15}, {0, 0, 5, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto slider = Make<ui::Slider>(c.position, c.attributes);
    EXPECT_EQ(Values(slider->GetThumbRect()), Values(c.thumb));
    EXPECT_EQ(Values(slider->GetProgressRect()), Values(c.progress));
    // In the last case both ends are 50. The range must be widened before the position is worked
    // out, or the division by the span would be by zero.
    EXPECT_GT(slider->GetMaximum(), slider->GetMinimum()) << "repaired before it was used";
  }
}

TEST(ProgressGeometry, TheRingFollowsTheValueFromTheTop) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    // Degrees, 360 times the share of the range, negative when counter-clockwise. For 150 in 100
    // to 300 the share is 50 / 200, so the sweep is 90.
    float sweep;
  } cases[] = {
      {"a quarter clockwise", {{L"value", L"25"}}, 90},
      {"a quarter the other way", {{L"value", L"25"}, {L"clockwise", L"false"}}, -90},
      {"full", {{L"value", L"100"}}, 360},
      {"a shifted range", {{L"min", L"100"}, {L"max", L"300"}, {L"value", L"150"}}, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto attributes = c.attributes;
    attributes.push_back({L"circlewidth", L"6"});
    auto ring = Make<ui::CircleProgress>(Rect(10, 20, 110, 140), attributes);
    const ui::CircleProgress::Ring geometry = ring->RingGeometry();
    EXPECT_FLOAT_EQ(geometry.sweep, c.sweep);
    // A 100-pixel square centred in the 100 x 120 control, inset by half the pen and one more.
    EXPECT_EQ(geometry.centre.x, 60);
    EXPECT_EQ(geometry.centre.y, 80);
    // The square spans 10 to 110 across and 30 to 130 down, and the inset is 6 / 2 + 1 = 4. That
    // gives 14 and 34 for the corner and 100 - 2 * 4 = 92 for each side, which keeps the whole pen
    // width inside the control.
    EXPECT_FLOAT_EQ(geometry.arc.X, 14);
    EXPECT_FLOAT_EQ(geometry.arc.Y, 34);
    EXPECT_FLOAT_EQ(geometry.arc.Width, 92);
    EXPECT_FLOAT_EQ(geometry.arc.Height, 92);
  }
}

// What the bars ask the render context to draw.
class ProgressPaintTest : public wintest::WindowTest {
 protected:
  // Paints the control alone into a recording context.
  static std::vector<uitest::DrawCall> PaintRecorded(ui::Control& control) {
    uitest::RecordingContext context;
    control.Paint(&context, control.position);
    return context.Draws();
  }

  void SetUp() override {
    WindowTest::SetUp();
    // Colour names are looked up in this global table, so they must be there before a control with
    // a named colour is made.
    ui::UiGlobals::colorTable[L"green"] = 0xFF00C000;
    ui::UiGlobals::colorTable[L"none"] = 0;
  }
  void TearDown() override {
    ui::UiGlobals::colorTable.clear();
    WindowTest::TearDown();
  }
  // As a member it is built before SetUp and destroyed after TearDown, so the fake decoder covers
  // the whole test, window included.
  FakeImages images_;
};

TEST_F(ProgressPaintTest, TheColourFillsTheFilledPartOnly) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    // In window coordinates, unlike GetProgressRect: a quarter of 200 gives 10 to 60, and a
    // quarter of the height of 12 gives 32 - 3 = 29 to 32. The space before the first colour name
    // checks that the name is trimmed before the lookup.
    std::vector<std::string> fills;  // rectangles of the colour fills
  } cases[] = {
      {"horizontal", {{L"progresscolor", L" green"}, {L"value", L"25"}}, {"10,20,60,32"}},
      {"vertical", {{L"progresscolor", L"green"}, {L"value", L"25"}, {L"hor", L"false"}}, {"10,29,210,32"}},
      {"a colour that resolves to nothing", {{L"progresscolor", L"none"}, {L"value", L"25"}}, {}},
      {"beyond the maximum paints full", {{L"progresscolor", L"green"}, {L"value", L"150"}}, {"10,20,210,32"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bar = Make<ui::Progress>(Rect(10, 20, 210, 32), c.attributes);
    std::vector<std::string> fills;
    for (const uitest::DrawCall& call : PaintRecorded(*bar)) {
      if (call.what == "color") {
        fills.push_back(uitest::RectText(call.rect));
        EXPECT_EQ(call.color, 0xFF00C000u);
        EXPECT_EQ(call.fade, 255);
      }
    }
    EXPECT_EQ(fills, c.fills);
  }
}

TEST_F(ProgressPaintTest, AValueOutsideTheRangeIsStoredWithinItAtThePaint) {
  auto bar = Make<ui::Progress>(Rect(0, 0, 100, 12), {{L"value", L"150"}});
  // Setting the attribute does not limit the value; painting does, and it writes the limited value
  // back. Code that reads the value before the first paint can therefore see 150.
  EXPECT_EQ(bar->GetValue(), 150);
  PaintRecorded(*bar);
  EXPECT_EQ(bar->GetValue(), 100);
  // A maximum of 0 is not above the default minimum of 0, so painting raises it to 1 and then
  // limits -3 to the minimum.
  auto empty = Make<ui::Progress>(Rect(0, 0, 100, 12), {{L"max", L"0"}, {L"value", L"-3"}});
  PaintRecorded(*empty);
  EXPECT_EQ(empty->GetMaximum(), 1);
  EXPECT_EQ(empty->GetValue(), 0);
}

// Stretched, the image is squeezed into the filled part; otherwise it is cut at it.
TEST_F(ProgressPaintTest, TheForegroundImageIsStretchedOrCut) {
  // A quarter of the 200-pixel bar is 50 wide, and both ways fill that same target. Only the
  // source differs: the full 64 columns squeezed into 50, or the first 50 columns at their own
  // size.
  for (bool stretch : {true, false}) {
    SCOPED_TRACE(stretch ? "stretched" : "cut");
    auto bar = Make<ui::Progress>(Rect(10, 20, 210, 36), {{L"progressimage", L"file='bar.png'"},
                                                          {L"isstretchfore", stretch ? L"true" : L"false"},
                                                          {L"value", L"25"}});
    const std::vector<uitest::DrawCall> draws = PaintRecorded(*bar);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].what, "image");
    EXPECT_EQ(uitest::RectText(draws[0].rect), "10,20,60,36");
    EXPECT_EQ(uitest::RectText(draws[0].source), stretch ? "0,0,64,16" : "0,0,50,16");
  }
}

TEST_F(ProgressPaintTest, TheSliderPaintsItsBarInsideThePaddingAndThePushedThumbWhileDragged) {
  // The padding of 8 at the top and bottom narrows the bar to 58 to 62. At value 50 the thumb
  // starts at 150, so the colour ends at its centre, 155.
  auto slider = Make<ui::Slider>(Rect(100, 50, 210, 70), {{L"progresscolor", L"green"},
                                                          {L"progressbarpadding", L"0,8,0,8"},
                                                          {L"thumbnormalimage", L"file='thumb.png'"},
                                                          {L"thumbpushedimage", L"file='pushed.png'"},
                                                          {L"value", L"50"}});
  std::vector<uitest::DrawCall> draws = PaintRecorded(*slider);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].what, "color");
  EXPECT_EQ(uitest::RectText(draws[0].rect), "100,58,155,62") << "to the thumb's centre, between the paddings";
  EXPECT_EQ(draws[1].what, "image");
  EXPECT_EQ(uitest::RectText(draws[1].rect), "150,55,160,65");
  const Gdiplus::GpImage* normal = draws[1].image;
  // The bar is painted with the padding taken off the slider's position for a while. If that were
  // left in place, the thumb and later mouse hits would be worked out from the wrong rectangle.
  EXPECT_EQ(Values(slider->position), Values(Rect(100, 50, 210, 70))) << "restored after the bar";

  // Mouse capture is what marks a drag, so setting it directly shows the pushed look without any
  // mouse input.
  slider->SetMouseCapture(true);
  draws = PaintRecorded(*slider);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(uitest::RectText(draws[1].rect), "150,55,160,65");
  EXPECT_NE(draws[1].image, normal) << "the pushed thumb";
  slider->SetMouseCapture(false);
  draws = PaintRecorded(*slider);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].image, normal);
}

// The slider played by the user: a drag moves the value on every move and reports it once on
// release; a click beside the thumb moves it on release; the wheel steps it.
class SliderMouseTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window_ = OpenWithRoot();
    slider_ = new ui::Slider();
    // A width of 110 with the default thumb of 10 leaves a free track of 100 pixels, so with the
    // default range one pixel is one unit of value.
    slider_->SetFixedWidth(110, false, false);
    slider_->SetFixedHeight(20, false);
    slider_->SetMargin(RECT{100, 50, 0, 0}, false);
    root->Add(slider_);
    // Logs the value at the time of each event, so the tests can check both how often the slider
    // reports and what it reports.
    slider_->AttachEvent(ui::EventKind::ValueChange, [this](ui::EventArgs*) {
      changes_.push_back(slider_->GetValue());
      return true;
    });
    // The first paint carries out the layout. Before it the slider has no position, and the mouse
    // coordinates in the tests would miss it.
    wintest::PaintNow(*window_);
    ASSERT_EQ(Values(slider_->position), Values(Rect(100, 50, 210, 70)));
  }
  void TearDown() override {
    // The window goes before the fixture's members, as the handler above holds this fixture's
    // pointer and writes to changes_.
    window_.reset();
    WindowTest::TearDown();
  }
  // The default y of 60 is the middle of the slider, which spans 50 to 70. Input arrives as
  // messages, so this and the two helpers below pump the queue before the test looks at the
  // result.
  void MoveTo(int x, int y = 60) {
    platform::testing::MoveMouse(platform::testing::ScreenPoint(window_->GetHWND(), POINT{x, y}));
    platform::testing::PumpMessages();
  }
  void Press() {
    platform::testing::PressButton();
    platform::testing::PumpMessages();
  }
  void Release() {
    platform::testing::ReleaseButton();
    platform::testing::PumpMessages();
  }

  wintest::WindowPtr window_;
  ui::Slider* slider_ = nullptr;
  std::vector<double> changes_;
};

TEST_F(SliderMouseTest, AReleaseBesideTheThumbSetsTheValueThere) {
  struct Case {
    int x;
    double value;
  } cases[] = {{105, 0}, {205, 100}, {155, 50}, {130, 25}, {100, 0}, {209, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // At 60 the thumb covers 160 to 170 and at 0 it covers 100 to 110, clear of the points that
    // use each. The list is emptied next so that this change is not counted as the user's.
    slider_->SetValue(c.value == 0 ? 60 : 0);  // the thumb elsewhere: the press misses it
    changes_.clear();
    MoveTo(c.x);
    Press();
    EXPECT_FALSE(slider_->HasMouseCapture());
    Release();
    EXPECT_DOUBLE_EQ(slider_->GetValue(), c.value);
    EXPECT_EQ(changes_, std::vector<double>{c.value});
  }
}

TEST_F(SliderMouseTest, DraggingTheThumbFollowsTheMouseAndReportsOnRelease) {
  MoveTo(104);  // on the thumb at 0
  Press();
  EXPECT_TRUE(slider_->HasMouseCapture());
  // The place where the thumb was gripped does not matter: the press was at 104, one pixel left of
  // the centre, yet 130 gives 130 - 105 = 25 and not 26.
  MoveTo(130);
  EXPECT_DOUBLE_EQ(slider_->GetValue(), 25);
  MoveTo(180, 90);  // off the slider, still dragging
  EXPECT_DOUBLE_EQ(slider_->GetValue(), 75);
  // Far beyond the right end the value stops at the maximum.
  MoveTo(400);
  EXPECT_DOUBLE_EQ(slider_->GetValue(), 100);
  EXPECT_TRUE(changes_.empty()) << "moves do not report";
  MoveTo(155);
  Release();
  EXPECT_FALSE(slider_->HasMouseCapture());
  // The one report carries the value at the release, 155 - 105 = 50, and not those passed on the
  // way.
  EXPECT_EQ(changes_, std::vector<double>{50});
  MoveTo(130);
  EXPECT_DOUBLE_EQ(slider_->GetValue(), 50) << "no capture: moving does nothing";
}

TEST_F(SliderMouseTest, TheWheelStepsWithinTheRangeEvenWhenDisabled) {
  slider_->ApplyAttribute(L"step", L"30");
  slider_->SetValue(50);
  slider_->SetEnabled(false);
  // This is on the thumb, which covers 150 to 160 at value 50, so an enabled slider would start a
  // drag here. It also keeps the mouse over the slider for the wheel turns.
  MoveTo(155);
  Press();
  Release();
  EXPECT_DOUBLE_EQ(slider_->GetValue(), 50) << "a disabled slider ignores the buttons";
  EXPECT_TRUE(changes_.empty());
  for (int notch = 0; notch < 3; ++notch) {
    platform::testing::TurnWheel(WHEEL_DELTA);
    platform::testing::PumpMessages();
  }
  // From 50 the steps of 30 lead to 80, then 110 limited to 100. The third turn changes nothing
  // but is still reported.
  EXPECT_EQ(changes_, (std::vector<double>{80, 100, 100}));
  platform::testing::TurnWheel(-WHEEL_DELTA);
  platform::testing::PumpMessages();
  EXPECT_DOUBLE_EQ(slider_->GetValue(), 70);
}

TEST_F(SliderMouseTest, ASliderWithoutFreeTrackGivesTheMinimum) {
  // Now as wide as the thumb, so the free track is 10 - 10 = 0 and there is no length to divide
  // the mouse offset by. The paint below lays the slider out again with this width.
  slider_->SetFixedWidth(10, true, false);
  slider_->ApplyAttribute(L"min", L"20");
  wintest::PaintNow(*window_);
  ASSERT_EQ(slider_->position.right - slider_->position.left, 10);
  for (int x : {101, 105, 109}) {
    changes_.clear();
    MoveTo(x);
    Press();
    Release();
    EXPECT_EQ(changes_, std::vector<double>{20});
  }
}

// Real pixels: the fill, the slider's thumb and the ring of a circular progress.
class ProgressPixelsTest : public controlstest::ControlsTest {
 protected:
  rendertest::Pixels PaintAlone(ui::Control& control, int width, int height) {
    // A control is painted with nothing behind it, so alpha 0 marks a pixel it left untouched. The
    // checks for empty places depend on a new context starting out transparent.
    auto context = NewContext(width, height);
    control.Paint(context.get(), Rect(0, 0, width, height));
    const rendertest::Pixels pixels = Read(*context);
    Keep(pixels, testing::UnitTest::GetInstance()->current_test_info()->name());
    return pixels;
  }
  // The colour must match exactly, but the alpha may be a little below full, which allows for
  // smoothed edges.
  static bool IsColour(uint32_t pixel, uint32_t rgb) { return (pixel & 0xFFFFFF) == rgb && (pixel >> 24) > 200; }
};

TEST_F(ProgressPixelsTest, TheBarFillsItsShareOfPixels) {
  ui::UiGlobals::colorTable[L"green"] = 0xFF00C000;
  auto bar = Make<ui::Progress>(Rect(0, 0, 200, 12), {{L"progresscolor", L"green"}, {L"value", L"25"}});
  const rendertest::Pixels pixels = PaintAlone(*bar, 200, 12);
  // A quarter of 200 is 50 columns, 0 to 49. The last filled and the first empty column are both
  // read, so an error of one pixel shows up.
  EXPECT_TRUE(IsColour(pixels.At(0, 6), 0x00C000));
  EXPECT_TRUE(IsColour(pixels.At(49, 6), 0x00C000));
  EXPECT_EQ(pixels.Alpha(50, 6), 0);
}

// Value 25 of 0 to 100: the arc runs from the top to three o'clock, or to nine o'clock the
// other way round; with the default background colour 0 the rest of the ring is not drawn.
TEST_F(ProgressPixelsTest, TheRingShowsAQuarterArcOnTheSideOfItsDirection) {
  ui::UiGlobals::colorTable[L"blue"] = 0xFF0000FF;
  for (bool clockwise : {true, false}) {
    SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
    auto ring = Make<ui::CircleProgress>(Rect(0, 0, 100, 100), {{L"fgcolor", L"blue"},
                                                                {L"circlewidth", L"6"},
                                                                {L"clockwise", clockwise ? L"true" : L"false"},
                                                                {L"value", L"25"}});
    const rendertest::Pixels pixels = PaintAlone(*ring, 100, 100);
    // The pen runs around a circle of radius 46 about (50, 50); the arc's flat ends lie on
    // the vertical and the horizontal through the centre.
    const POINT right = {96, 45}, left = {4, 45}, upperRight = {83, 17}, upperLeft = {17, 17}, bottom = {50, 96};
    const POINT on = clockwise ? right : left, off = clockwise ? POINT{4, 55} : POINT{96, 55};
    const POINT between = clockwise ? upperRight : upperLeft;
    EXPECT_TRUE(IsColour(pixels.At(on.x, on.y), 0x0000FF));
    EXPECT_TRUE(IsColour(pixels.At(between.x, between.y), 0x0000FF));
    EXPECT_TRUE(IsColour(pixels.At(clockwise ? 55 : 45, 4), 0x0000FF)) << "from the top";
    EXPECT_EQ(pixels.Alpha(clockwise ? 45 : 55, 4), 0);
    EXPECT_EQ(pixels.Alpha(off.x, off.y), 0);
    EXPECT_EQ(pixels.Alpha(bottom.x, bottom.y), 0);
  }
}

TEST_F(ProgressPixelsTest, AGradientRingShadesAlongTheArcOverTheBackgroundRing) {
  ui::UiGlobals::colorTable[L"grey"] = 0xFF404040;
  ui::UiGlobals::colorTable[L"red"] = 0xFFFF0000;
  ui::UiGlobals::colorTable[L"yellow"] = 0xFFFFFF00;
  auto ring = Make<ui::CircleProgress>(Rect(0, 0, 100, 100), {{L"bgcolor", L"grey"},
                                                              {L"fgcolor", L"red"},
                                                              {L"gradientcolor", L"yellow"},
                                                              {L"circlewidth", L"6"},
                                                              {L"value", L"75"}});
  const rendertest::Pixels pixels = PaintAlone(*ring, 100, 100);
  // Value 75 runs clockwise from the top to nine o'clock, which leaves the upper left quarter,
  // where this point lies, to the background colour.
  EXPECT_TRUE(IsColour(pixels.At(17, 17), 0x404040)) << "the last quarter shows the background ring";
  // Vertical gradient: red at the top, yellow at the bottom.
  const uint32_t top = pixels.At(55, 4), bottom = pixels.At(50, 96);
  EXPECT_GT(rendertest::R(top), 0xF0);
  // Red and yellow both have a full red channel, so it is the green channel that tells them apart:
  // low at the top, high at the bottom.
  EXPECT_LT((top >> 8) & 0xFF, 0x40u);
  EXPECT_GT((bottom >> 8) & 0xFF, 0xC0u);
}

// The indicator: loaded from the file system, turned a quarter to lie along the ring;
// ClearImageCache drops it until the next paint.
TEST_F(ProgressPixelsTest, TheIndicatorIsLoadedTurnedAndDropped) {
  // Wider than high on purpose: after a quarter turn the 8 x 4 image measures 4 x 8, so the turn
  // can be seen from the size alone.
  std::vector<uint32_t> arrow(8 * 4, 0xFFFF0000);
  const auto png = imagefixtures::MakePng(8, 4, arrow);
  testsupport::WriteFileBytes("res/arrow.png", std::string(png.begin(), png.end()));
  ui::UiGlobals::SetResourceRoot(L"res/");
  ui::CircleProgress ring;
  // A file that can't be loaded leaves the indicator null, and a later path still works.
  ring.SetIndicator(L"missing.png");
  EXPECT_EQ(ring.GetIndicator(), nullptr);
  ring.SetIndicator(L"arrow.png");  // under the resource root
  ASSERT_NE(ring.GetIndicator(), nullptr);
  UINT width = 0, height = 0;
  Gdiplus::DllExports::GdipGetImageWidth(ring.GetIndicator(), &width);
  Gdiplus::DllExports::GdipGetImageHeight(ring.GetIndicator(), &height);
  EXPECT_EQ(width, 4u);
  EXPECT_EQ(height, 8u);
  Gdiplus::GpImage* loaded = ring.GetIndicator();
  ring.SetIndicator(L"arrow.png");
  EXPECT_EQ(ring.GetIndicator(), loaded) << "the same path loads nothing";
  ring.ApplyAttribute(L"circlewidth", L"2");
  ring.SetPosition(Rect(0, 0, 60, 60));
  // Half the pen plus one would give 1 + 1 = 2. The turned indicator is 4 wide, more than the pen
  // of 2, so half of it counts instead: 2 + 1 = 3.
  EXPECT_FLOAT_EQ(ring.RingGeometry().arc.X, 3) << "the indicator's width insets the ring";
  ring.ClearImageCache();
  EXPECT_EQ(ring.GetIndicator(), nullptr);
  auto context = NewContext(60, 60);
  // The path outlives the dropped image, and the paint loads from it again. GetIndicator by itself
  // does not, as the null just before shows.
  ring.Paint(context.get(), Rect(0, 0, 60, 60));
  ASSERT_NE(ring.GetIndicator(), nullptr) << "loaded again for the paint";
  Gdiplus::DllExports::GdipGetImageWidth(ring.GetIndicator(), &width);
  EXPECT_EQ(width, 4u) << "and turned again";
  // The root is global and would otherwise change where later tests look for their files.
  ui::UiGlobals::resourceRoot.clear();
}

}  // namespace
