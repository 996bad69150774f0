/*
 * Drives control fades, slides and animated images on a manual clock, and checks how image
 * attributes, cache keys and language variants are resolved. The timed tests start a player,
 * advance the clock and poll, then read the alpha, offset, value or frame that results. The image
 * tests install a small decoder in ui::UiGlobals that counts, records or refuses requests. That
 * decoder and the image language are global, so tests that set them clear them at the end, before
 * the locals captured by the lambdas go away.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/ui_core/ui_test_support.h"
#include "ui/core/ui_globals.h"

namespace {

using namespace std::chrono_literals;
using ui::Control;

TEST(ControlAnimations, AnAlphaFadeShowsAndHidesOverAQuarterSecond) {
  platform::testing::ManualClock clock;
  Control control;
  control.ApplyAttribute(L"fadealpha", L"true");
  EXPECT_EQ(control.alpha, 0);
  control.SetVisibleAnimated(true);
  EXPECT_TRUE(control.IsVisible());
  // 112 ms lands inside the 250 ms fade, so alpha lies strictly between its ends. The next 160 ms
  // bring the total to 272 ms, past the end.
  uitest::AdvanceAndPoll(clock, 112ms);
  EXPECT_GT(control.alpha, 0);
  EXPECT_LT(control.alpha, 255);
  uitest::AdvanceAndPoll(clock, 160ms);
  EXPECT_EQ(control.alpha, 255);
  control.SetVisibleAnimated(false);
  EXPECT_TRUE(control.IsVisible()) << "hidden only when the fade completes";
  uitest::AdvanceAndPoll(clock, 272ms);
  EXPECT_EQ(control.alpha, 0);
  EXPECT_FALSE(control.IsVisible());
}

TEST(ControlAnimations, ASlideOfAControlWithoutWidthStartsAtAHundred) {
  platform::testing::ManualClock clock;
  Control control;
  // With both sizes on auto there is no fixed width to slide over, so the distance falls back to
  // 100.
  control.ApplyAttribute(L"width", L"auto");
  control.ApplyAttribute(L"height", L"auto");
  ui::AnimationPlayer* slide = control.animator.SetFadeInOutX(true, false);
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->startValue, 100);
  EXPECT_EQ(slide->endValue, 0);
  control.SetVisibleAnimated(true);
  // The offset must be set before the clock moves, or the control would first appear at its
  // resting place.
  EXPECT_GT(control.renderOffset.x, 0);
  uitest::AdvanceAndPoll(clock, 2000ms);
  EXPECT_EQ(control.renderOffset.x, 0);
}

TEST(ControlAnimations, AReplacedOrDestroyedPlayerSendsNoFurtherFrame) {
  platform::testing::ManualClock clock;
  auto control = std::make_unique<Control>();
  ui::AnimationPlayer* first = control->animator.SetFadeHot(true);
  first->Continue();
  // This replaces the started player, so `first` must not be used from here on. The new player is
  // not started, so hotAlpha stays 0 unless the old one still sends frames.
  control->animator.SetFadeHot(true);
  uitest::AdvanceAndPoll(clock, 300ms);
  EXPECT_EQ(control->hotAlpha, 0);
  // Started so that a run is under way when the control goes away.
  control->animator.Player(ui::FadeKind::Hot)->Continue();
  control.reset();
  uitest::AdvanceAndPoll(clock, 300ms);  // must not touch the destroyed control
}

TEST(AnimationPlayer, ReversingPartWayRunsBackOverTheCoveredTime) {
  platform::testing::ManualClock clock;
  ui::AnimationPlayer player;
  player.startValue = 0;
  player.endValue = 100;
  player.totalTime = 100;
  player.speedUpRatio = 0.3;
  player.slowDownRatio = 0.7;
  // `last` starts at -1 so that a 0 can only come from a delivered frame.
  int completions = 0, last = -1, endFrames = 0;
  player.frameCallback = [&](int32_t value) {
    last = value;
    if (value == 100) ++endFrames;
  };
  player.completionCallback = [&] { ++completions; };
  player.Start();
  uitest::AdvanceAndPoll(clock, 30ms, 10ms);
  // Reversing mirrors the elapsed time: 100 - 30 = 70. That leaves 30 ms to run, which the 40 ms
  // below cover.
  player.ReverseContinue();
  EXPECT_NEAR(player.elapsed, 70, 1);
  uitest::AdvanceAndPoll(clock, 40ms, 10ms);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(completions, 1);

  // With no distance to run, Start completes without the clock moving. endFrames is still 0
  // because the first run turned back before reaching 100.
  player.startValue = player.endValue = 5;
  player.Start();
  EXPECT_EQ(completions, 2) << "equal ends complete at once";
  EXPECT_EQ(endFrames, 0);
}

TEST(ImageSpec, ParsesKeysInSingleQuotesOnly) {
  // At 150 percent a dest value of 26 becomes 26 * 1.5 = 39.
  uitest::ScopedDpi dpi(150);
  ui::ImageSpec spec;
  spec.Set(L"file='bg.png' dest='0,0,26,26' corner='1,2,3,4' fade='300' xtiled='true' playcount='2'");
  EXPECT_EQ(spec.imageName, L"bg.png");
  EXPECT_EQ(uitest::Values(spec.destination), uitest::Values(uitest::Rect(0, 0, 39, 39)));
  // The fade keeps the low byte: 300 - 256 = 44.
  EXPECT_EQ(spec.fade, 300 & 0xFF);
  EXPECT_TRUE(spec.xTiled);
  EXPECT_EQ(spec.playCount, 2);
  spec.Reset();
  // destscale affects a dest that is parsed after it. Given first it keeps 26; given last, as
  // below, dest has already been scaled to 39.
  spec.Set(L"destscale='false' dest='0,0,26,26'");
  EXPECT_EQ(spec.destination.right, 26);
  spec.Reset();
  spec.Set(L"dest='0,0,26,26' destscale='false'");
  EXPECT_EQ(spec.destination.right, 39);
  spec.Reset();
  // Double quotes form no key and value, so the whole string is taken as the image name.
  spec.Set(L"file=\"bg.png\"");
  EXPECT_EQ(spec.imageName, L"file=\"bg.png\"");
}

TEST(ImageCache, KeysOrderByLengthThenFromTheEnd) {
  ui::ImageKeyLess less;
  EXPECT_TRUE(less(L"zz", L"aaa"));
  // At equal length the last characters are compared first, and the 'a' ending "ba" is below the
  // 'b' ending "ab".
  EXPECT_TRUE(less(L"ba", L"ab"));
  EXPECT_FALSE(less(L"ab", L"ba"));
  // An ordered container needs a strict comparison, so a key is never less than itself.
  EXPECT_FALSE(less(L"ab", L"ab"));
}

TEST(ImageCache, SharesDecodedImagesWhileHeldAndForgetsThemAfter) {
  int decodes = 0;
  ui::UiGlobals::imageDecoder = [&](const std::wstring&) {
    ++decodes;
    auto image = std::make_unique<ui::ImageInfo>();
    image->width = 1;
    return image;
  };
  auto first = ui::UiGlobals::LoadImageInfo(L"themes/default//main/../public/x.png");
  auto second = ui::UiGlobals::LoadImageInfo(L"themes\\default\\main\\..\\public\\x.png");
  EXPECT_EQ(first, second);
  EXPECT_EQ(decodes, 1);
  // The cache does not keep an image alive by itself: once both holders let go, the entry is gone
  // too.
  first.reset();
  second.reset();
  EXPECT_TRUE(ui::UiGlobals::imageCache.empty());
  EXPECT_EQ(ui::UiGlobals::CachedImage(L"themes\\default\\main\\..\\public\\x.png"), nullptr);
  ui::UiGlobals::imageDecoder = [](const std::wstring&) { return nullptr; };
  EXPECT_EQ(ui::UiGlobals::LoadImageInfo(L"broken.png"), nullptr);
  EXPECT_TRUE(ui::UiGlobals::imageCache.empty());
  ui::UiGlobals::imageDecoder = nullptr;
}

TEST(ImageLanguage, TheVariantGoesBeforeTheExtensionOfTheLastSegment) {
  std::vector<std::wstring> asked;
  ui::UiGlobals::imageDecoder = [&](const std::wstring& key) {
    asked.push_back(key);
    return std::make_unique<ui::ImageInfo>();
  };
  ui::UiGlobals::imageLanguage = L"ko";
  // Variants exist on disk for bg and x but not for other, which therefore keeps its plain name.
  // The contents do not matter, since the decoder above never opens the file.
  std::ofstream("bg_ko.png") << "x";
  std::filesystem::create_directories("public");
  std::ofstream("public/x_ko.png") << "x";
  struct Case {
    std::wstring name, expected;
  } cases[] = {{L"bg.png", L"bg_ko.png"}, {L"public/x.png", L"public\\x_ko.png"}, {L"other.png", L"other.png"}};
  for (const Case& c : cases) {
    Control control;
    control.ApplyAttribute(L"bkimageadaptlanguage", L"true");
    control.SetBkImage(c.name);
    control.EnsureImageLoaded(control.bkImage);
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // requested.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), c.expected);
  }
  ui::UiGlobals::imageLanguage.clear();
  ui::UiGlobals::imageDecoder = nullptr;
}

TEST(AnimatedImages, PlaysItsLoopsAndRestsOnTheLastFrame) {
  platform::testing::ManualClock clock;
  EXPECT_EQ(ui::ImageInfo().FrameInterval(0), -1);
  ui::UiGlobals::imageDecoder = [](const std::wstring&) {
    auto image = std::make_unique<ui::ImageInfo>();
    // Delays count hundredths of a second: 12 gives 120 ms. The short ones are lengthened, 3 to 50
    // ms and 2 to 100 ms.
    image->frameDelays = {2, 3, 12};
    image->frameImages = {nullptr, nullptr, nullptr};
    return image;
  };
  Control control;
  control.SetBkImage(L"file='C:\\a.gif' playcount='2'");
  control.EnsureImageLoaded(control.bkImage);
  EXPECT_EQ(control.bkImage.data->FrameInterval(0), 100);
  EXPECT_EQ(control.bkImage.data->FrameInterval(1), 50);
  EXPECT_EQ(control.bkImage.data->FrameInterval(2), 120);
  control.PlayGif();
  std::vector<int> frames{control.bkImage.currentFrame};
  // Two loops take 2 * (100 + 50 + 120) = 540 ms. The limit of 200 steps, 2000 ms, leaves room for
  // that and still ends the test if playing never stops.
  for (int i = 0; i < 200 && control.bkImage.playing; ++i) {
    uitest::AdvanceAndPoll(clock, 10ms, 10ms);
    if (control.bkImage.currentFrame != frames.back()) frames.push_back(control.bkImage.currentFrame);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_FALSE(control.gifAutoPlay);
  ui::UiGlobals::imageDecoder = nullptr;
}

}  // namespace
