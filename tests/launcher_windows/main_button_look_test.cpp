// The main button's caption as a person reads it: whatever the button's state, its letters stand
// out from the colour behind them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>

#include "launcher/core/launcher_message.h"
#include "launcher/update/state.h"
#include "platform/testing/presented_windows.h"
#include "tests/launcher_windows/main_form_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dirs.h"

namespace {

using windowstest::MainFormTest;

// The relative luminance of a colour as the web's contrast rules define it.
double Luminance(uint32_t argb) {
  const auto channel = [](uint32_t value) {
    const double c = static_cast<double>(value & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(argb >> 16) + 0.7152 * channel(argb >> 8) + 0.0722 * channel(argb);
}

double Contrast(uint32_t a, uint32_t b) {
  const double lighter = std::max(Luminance(a), Luminance(b));
  const double darker = std::min(Luminance(a), Luminance(b));
  return (lighter + 0.05) / (darker + 0.05);
}

class MainButtonLookTest : public MainFormTest {
 protected:
  // The contrast between the button's commonest colour (its face) and the pixel that differs
  // from it most (the heart of a letter), as presented.
  double CaptionContrast(const std::string& picture) {
    RECT button = {};
    ui_.RunAndWait([&] {
      if (ui::Control* control = ByName(L"btn_game")) button = control->GetPosition();
      InvalidateRect(window_, nullptr, FALSE);
      SendMessageW(window_, WM_PAINT, 0, 0);
    });
    const char* lookDir = std::getenv("CORVANTH_LOOK_DIR");
    EXPECT_TRUE(platform::testing::WritePresentedPng(
        window_, (lookDir ? std::string(lookDir) : testsupport::TestDir()) + "/" + picture + ".png"));
    const auto shown = platform::testing::ReadPresentedWindow(window_);
    if (!shown || button.right <= button.left) return 0;
    const platform::testing::Pixels& pixels = shown->pixels;
    std::map<uint32_t, int> counts;
    // Inside the rounded corners.
    for (LONG y = button.top + 8; y < button.bottom - 8; ++y) {
      for (LONG x = button.left + 8; x < button.right - 8; ++x) counts[pixels.At(x, y)]++;
    }
    if (counts.empty()) return 0;
    const uint32_t face =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    double best = 1;
    for (const auto& [color, count] : counts) best = std::max(best, Contrast(face, color));
    return best;
  }
};

// Pressable, running and paused, in scripts of every kind, the caption keeps at least the 4.5:1 contrast that normal text
// needs to be read comfortably.
TEST_F(MainButtonLookTest, TheCaptionIsReadableInEveryState) {
  testsupport::WriteFileBytes("game/ZEPH.exe", "game");
  struct Case {
    const char* name;
    bool paused;
    int32_t id;
  } cases[] = {
      {"ready", false, kEnterGameStateId},
      {"downloading", false, kDownloadFilesStateId},
      {"paused", true, kDownloadFilesStateId},
  };
  for (const wchar_t* language : {L"en", L"th", L"ar", L"ja"}) {
    const std::string code(language, language + std::wcslen(language));
    SCOPED_TRACE(code);
    ui_.RunAndWait([this, language] { model_.ApplyLanguageChange(language); });
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      paused_ = c.paused;
      Enter(c.id, kGameStage);
      Send(LauncherMessage::PauseChanged, 0, c.paused ? 1 : 0);
      Settle();
      EXPECT_GE(CaptionContrast("main_button-" + code + "-" + c.name), 4.5);
    }
  }
}

}  // namespace
