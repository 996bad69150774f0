/*
 * Paints controls into recording contexts and compares the recorded calls with expected
 * rectangles, colours and fades, so neither a screen nor image files are needed. The Painting
 * fixture puts its own colour table, render factory and image decoder into UiGlobals, and the
 * attributes applied in each test are resolved through them. Paint is called where only the parts
 * of a control matter, PaintLayer where clipping, alpha or a cached bitmap come into play. Bitmaps
 * made on the way are listed by the factory, so a test can look at what went into a bitmap apart
 * from what reached the target.
 */
#include <gtest/gtest.h>

#include "tests/ui_core/recording_context.h"
#include "tests/ui_core/ui_test_support.h"
#include "ui/core/ui_globals.h"

namespace {

using uitest::DrawCall;
using uitest::Rect;
using uitest::RectText;
using ui::Control;

// The replaced globals are shared by the whole process, so TearDown empties them again for tests
// that run later.
class Painting : public testing::Test {
 protected:
  void SetUp() override {
    ui::UiGlobals::colorTable = {{L"red", 0xFFFF0000}, {L"glass", 0x80FFFFFF}, {L"blue", 0xFF0000FF}};
    auto factory = std::make_unique<uitest::RecordingFactory>();
    // The plain pointer is taken before the factory moves into UiGlobals, which owns it from then
    // on. It is valid until TearDown resets renderFactory.
    factory_ = factory.get();
    ui::UiGlobals::renderFactory = std::move(factory);
    ui::UiGlobals::imageDecoder = [](const std::wstring& key) {
      auto image = std::make_unique<ui::ImageInfo>();
      image->width = 40;
      image->height = 20;
      // The length of the key poses as the image pointer: "C:\bg.png" gives 9. It may only be
      // compared, never followed.
      image->frameImages.push_back(reinterpret_cast<Gdiplus::GpImage*>(key.size()));
      return image;
    };
  }
  void TearDown() override {
    ui::UiGlobals::colorTable.clear();
    ui::UiGlobals::renderFactory.reset();
    ui::UiGlobals::imageDecoder = nullptr;
  }

  // Gives one line per draw call, so comparing vectors checks the order as well. Clip calls are
  // not among the draws and have to be looked up in context.calls.
  static std::vector<std::string> Summary(const uitest::RecordingContext& context) {
    std::vector<std::string> lines;
    for (const DrawCall& call : context.Draws()) lines.push_back(call.what + " " + RectText(call.rect) + " fade " + std::to_string(call.fade));
    return lines;
  }

  uitest::RecordingFactory* factory_ = nullptr;
};

TEST_F(Painting, PartsInOrderLimitedToTheDirtyArea) {
  Control c;
  c.SetPosition(Rect(0, 0, 100, 50));
  c.ApplyAttribute(L"bkcolor", L"red");
  c.ApplyAttribute(L"bkimage", L"file='C:\\bg.png' dest='0,0,26,26'");
  c.ApplyAttribute(L"normalcolor", L"blue");
  c.ApplyAttribute(L"bordercolor", L"blue");
  c.ApplyAttribute(L"bordersize", L"2");
  uitest::RecordingContext context;
  // Only the left half is dirty. Both colour fills shrink to 0,0,50,50, while the border keeps the
  // outline of the whole control, moved in by half its width of 2 to 1,1,99,49.
  c.PaintLayer(&context, Rect(0, 0, 50, 50));
  EXPECT_EQ(Summary(context), (std::vector<std::string>{"color 0,0,50,50 fade 255", "image 0,0,26,26 fade 255",
                                                        "color 0,0,50,50 fade 255", "rect 1,1,99,49 fade 255"}));
  // Clipping has to begin before the first draw, and a depth of 0 at the end shows that it was
  // also undone.
  ASSERT_EQ(context.calls.front().what, "clip");
  EXPECT_EQ(context.clipDepth, 0);
}

// The colour "glass" has an alpha of 0x80. Unlike the opaque fill in the test above, it is not cut
// down to the dirty area 0,0,50,50 but covers the control's full rectangle.
TEST_F(Painting, ATranslucentBackgroundFillsTheWholeControl) {
  Control c;
  c.SetPosition(Rect(10, 10, 110, 60));
  c.ApplyAttribute(L"bkcolor", L"glass");
  uitest::RecordingContext context;
  c.PaintLayer(&context, Rect(0, 0, 50, 50));
  EXPECT_EQ(RectText(context.Draws().at(0).rect), "10,10,110,60");
}

// A width of 1 moves only the right and bottom edges in, from 10 to 9; a width of 2 also moves the
// left and top edges to 1. Four numbers stand for left, top, right and bottom, so "1,0,0,1" draws
// just the left and the bottom line.
TEST_F(Painting, BordersUniformAndPerSide) {
  struct Case {
    const wchar_t* size;
    std::vector<std::string> draws;
  } cases[] = {
      {L"1", {"rect 0,0,9,9 fade 255"}},
      {L"2", {"rect 1,1,9,9 fade 255"}},
      {L"1,0,0,1", {"line 0,0,0,9 fade 255", "line 0,9,9,9 fade 255"}},
  };
  for (const Case& c : cases) {
    Control control;
    control.SetPosition(Rect(0, 0, 10, 10));
    control.ApplyAttribute(L"bordercolor", L"red");
    control.ApplyAttribute(L"bordersize", c.size);
    uitest::RecordingContext context;
    control.PaintLayer(&context, Rect(0, 0, 10, 10));
    EXPECT_EQ(Summary(context), c.draws) << c.size;
  }
}

TEST_F(Painting, StateColorsAndImagesFollowTheState) {
  Control c;
  c.SetPosition(Rect(0, 0, 10, 10));
  c.ApplyAttribute(L"normalimage", L"C:\\n.png");
  c.ApplyAttribute(L"hotimage", L"file='C:\\h.png' fade='100'");
  c.ApplyAttribute(L"fadehot", L"false");  // no hot fade: one image per state
  c.state = ui::ControlState::Pushed;      // no pushed image: the hot one at full opacity
  uitest::RecordingContext context;
  c.Paint(&context, Rect(0, 0, 10, 10));
  ASSERT_EQ(context.Draws().size(), 1u);
  EXPECT_EQ(context.Draws()[0].fade, 255);
  EXPECT_EQ(context.Draws()[0].image, reinterpret_cast<Gdiplus::GpImage*>(std::wstring(L"C:\\h.png").size()));
}

TEST_F(Painting, AHotFadeBlendsTheHotLookOverTheNormalOne) {
  Control c;
  c.SetPosition(Rect(0, 0, 10, 10));
  c.ApplyAttribute(L"normalcolor", L"blue");
  c.ApplyAttribute(L"hotcolor", L"red");  // switches the hot fade on
  c.ApplyAttribute(L"normalimage", L"file='C:\\same.png' fade='100'");
  c.ApplyAttribute(L"hotimage", L"file='C:\\same.png' fade='200'");
  c.hotAlpha = 128;
  uitest::RecordingContext context;
  c.Paint(&context, Rect(0, 0, 10, 10));
  auto draws = context.Draws();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].colorName, L"blue");
  EXPECT_EQ(draws[1].colorName, L"red");
  EXPECT_EQ(draws[1].fade, 128);
  // Both looks name the same file, so it is drawn once with a mixed fade: 128/255 is about 0.502,
  // which gives 49.8 + 100.4, cut to 150.
  EXPECT_EQ(draws[2].fade, static_cast<int>((1 - 128 / 255.0) * 100 + 128 / 255.0 * 200)) << "one image, blended fade";
}

TEST_F(Painting, ATranslucentControlFadesWithItsChildrenThroughItsOwnBitmap) {
  ui::Box box;
  box.SetPosition(Rect(20, 20, 120, 70));
  auto* child = new Control;
  box.Add(child);
  box.SetPosition(Rect(20, 20, 120, 71));  // arranges the child over the whole box
  box.ApplyAttribute(L"bkcolor", L"red");
  child->ApplyAttribute(L"bkcolor", L"blue");
  box.SetAlpha(100);
  uitest::RecordingContext context;
  box.PaintLayer(&context, Rect(0, 0, 800, 600));
  // The box and its child are painted into one bitmap, and the target receives a single blend.
  // Fading each of them separately would let the red box show through the blue child.
  ASSERT_EQ(factory_->made.size(), 1u);
  auto draws = context.Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].what, "blend");
  EXPECT_EQ(RectText(draws[0].rect), "20,20,120,71");
  EXPECT_EQ(draws[0].fade, 100);

  box.SetAlpha(0);
  uitest::RecordingContext hidden;
  box.PaintLayer(&hidden, Rect(0, 0, 800, 600));
  // With an alpha of 0 not even a clip is set.
  EXPECT_TRUE(hidden.calls.empty());
}

TEST_F(Painting, ACachedControlRepaintsItsBitmapOnlyWhenInvalidated) {
  Control c;
  c.SetPosition(Rect(0, 0, 10, 10));
  c.ApplyAttribute(L"bkcolor", L"red");
  c.ApplyAttribute(L"cache", L"true");
  uitest::RecordingContext context;
  c.PaintLayer(&context, Rect(0, 0, 10, 10));
  c.PaintLayer(&context, Rect(0, 0, 10, 10));
  ASSERT_EQ(factory_->made.size(), 1u);
  // The first PaintLayer fills the bitmap, the second only blends it. Setting cacheDirty makes the
  // third fill the same bitmap again, which raises its draws to 2.
  EXPECT_EQ(factory_->made[0]->Draws().size(), 1u) << "painted once, blended twice";
  EXPECT_EQ(context.Draws().size(), 2u);
  c.cacheDirty = true;
  c.PaintLayer(&context, Rect(0, 0, 10, 10));
  EXPECT_EQ(factory_->made[0]->Draws().size(), 2u);
}

TEST_F(Painting, AnImageThatCannotBeLoadedIsForgotten) {
  // Replaces the fixture's decoder with one that fails for every key.
  ui::UiGlobals::imageDecoder = [](const std::wstring&) { return nullptr; };
  Control c;
  c.SetPosition(Rect(0, 0, 10, 10));
  c.ApplyAttribute(L"bkimage", L"C:\\broken.png");
  uitest::RecordingContext context;
  c.Paint(&context, Rect(0, 0, 10, 10));
  EXPECT_TRUE(context.Draws().empty());
  // The emptied name leaves a later paint no image to ask the decoder for.
  EXPECT_TRUE(c.bkImage.spec.imageName.empty());
}

}  // namespace
