// launcher.exe on a real X display: its own Xvfb server, the sample game served over
// loopback, and xdotool as the user. The windows show where the desktop has them with the
// pixels it presented, clicks and drags reach them, and the X windows follow what the
// launcher does with its own.
#include <cairo.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "launcher/core/launcher_message.h"
#include "launcher/windows/msg_box.h"
#include "launcher/windows/options_box.h"
#include "launcher/windows/setting_form.h"
#include "launcher/windows/setup_path_form.h"
#include "platform/display/presenter.h"
#include "platform/gdi/image_decoders.h"
#include "platform/kernel/paths.h"
#include "platform/testing/folder_picker.h"
#include "tests/launcher/launcher_process.h"
#include "tests/launcher/x_display.h"
#include "tests/support/file_bytes.h"
#include "tests/support/http_server.h"
#include "tests/support/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using launchertest::Eventually;
using launchertest::LauncherProcess;
using launchertest::XDisplay;
using testsupport::FileBytes;
using testsupport::HttpFaultRule;
using testsupport::HttpServer;
using testsupport::WriteFileBytes;

constexpr const char* kPresentDirVariable = "CORVANTH_PRESENT_DIR";
constexpr const char* kPresentLatestVariable = "CORVANTH_PRESENT_LATEST";
// How long a click may take to show its effect before it is given again.
constexpr std::chrono::milliseconds kClickEffectBound{3000};

// Places of buttons, from the windows' layouts: offsets from a corner of the window (the
// main window's 14-pixel shadow included). Buttons are far bigger than any rounding here.
struct Spot {
  bool fromRight;
  int x;  // from the left edge, or back from the right one
  bool fromBottom;
  int y;
};
constexpr Spot kMainButton{true, 208, true, 85};     // "Install" / "Play", bottom right
constexpr Spot kMainClose{true, 41, false, 23};      // the caption's close button
constexpr Spot kMainCaption{false, 400, false, 24};  // the caption row, away from its buttons
constexpr Spot kSetupInstall{false, 292, true, 75};  // the install dialog's "Install"
constexpr Spot kSetupClose{true, 49, false, 39};     // its close button
constexpr Spot kExitOption{false, 70, false, 205};   // the closing options' "Exit the launcher"
constexpr Spot kOptionsOk{false, 252, true, 62};     // and their OK
constexpr Spot kSetupChange{true, 117, false, 158};  // the install dialog's "Change" (folder)
constexpr Spot kMainSettings{true, 129, false, 23};  // the caption's settings button
// The settings window (no shadow): the general page's option "On" of automatic updates, six
// Tab keys above the download speed field, and the bottom row's OK.
constexpr Spot kAutoUpdateOn{false, 270, false, 436};
constexpr int kTabsToSpeedField = 6;
constexpr Spot kSettingsOk{false, 654, false, 501};
// The folder dialog the desktop draws: its path field.
constexpr Spot kFolderField{false, 200, false, 85};

POINT At(const RECT& rect, Spot spot) {
  return POINT{spot.fromRight ? rect.right - spot.x : rect.left + spot.x,
               spot.fromBottom ? rect.bottom - spot.y : rect.top + spot.y};
}

RECT RectOf(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  return rect;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) +
         "x" + std::to_string(rect.bottom - rect.top);
}

// What the launcher last presented of a window: the PNG its desktop wrote (premultiplied ARGB).
struct Presented {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
  uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

Presented ReadPresented(const std::string& folder, const wchar_t* className, HWND window) {
  char name[96];
  std::snprintf(name, sizeof(name), "%ls-%llx.png", className,
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
  Presented presented;
  std::string bytes = FileBytes(folder + "/" + name);
  platform::gdi::DecodedImage image;
  if (bytes.empty() ||
      platform::gdi::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image) !=
          platform::gdi::DecodeResult::Ok ||
      image.frames.empty()) {
    return presented;
  }
  cairo_surface_t* frame = image.frames[0];
  cairo_surface_flush(frame);
  presented.width = cairo_image_surface_get_width(frame);
  presented.height = cairo_image_surface_get_height(frame);
  const int stride = cairo_image_surface_get_stride(frame);
  const unsigned char* data = cairo_image_surface_get_data(frame);
  for (int y = 0; y < presented.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    presented.argb.insert(presented.argb.end(), row, row + presented.width);
  }
  return presented;
}

class X11DisplayTest : public testing::Test {
 protected:
  virtual std::string ScreenSize() const { return "1920x1080"; }

  void SetUp() override {
    std::string error;
    if (!display_.Start(error, ScreenSize())) GTEST_SKIP() << "no X server for the display tests: " << error;
    content_ = testsupport::TestDir() + "/content";
    presents_ = testsupport::TestDir() + "/presents";
    fs::create_directories(content_);
    fs::create_directories(presents_);
    server_ = std::make_unique<HttpServer>(0);
    server_->ServeFolder(content_);
    const std::string command = "python3 '" CORVANTH_SOURCE_DIR "/tools/make-sample-content' --bin '" +
                                testsupport::BinDir() + "' --size-kib 16 '" + server_->BaseUrl() + "' '" + content_ +
                                "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    fs::copy_file(content_ + "/gate/answers/1_0_0.json", content_ + "/gate/get/urls",
                  fs::copy_options::overwrite_existing);
    WriteFileBytes("save/setting.json", "{\"GateURLs\": [\"" + server_->BaseUrl() + "/gate/\"]}");
  }

  // Starts the launcher on the display, writing its latest presents; its main window once it
  // shows (the first run shows it with the install dialog over it).
  HWND StartLauncher() {
    std::string headless = std::getenv(platform::display::kHeadlessVariable)
                               ? std::getenv(platform::display::kHeadlessVariable)
                               : "";
    unsetenv(platform::display::kHeadlessVariable);
    setenv("DISPLAY", display_.name().c_str(), 1);
    setenv(kPresentDirVariable, presents_.c_str(), 1);
    setenv(kPresentLatestVariable, "1", 1);
    launcher_ = std::make_unique<LauncherProcess>();
    unsetenv(kPresentDirVariable);
    unsetenv(kPresentLatestVariable);
    unsetenv("DISPLAY");
    setenv(platform::display::kHeadlessVariable, headless.empty() ? "1" : headless.c_str(), 1);
    HWND main = launchertest::WaitForLauncherWindow();
    if (!main || !launchertest::WaitForVisibility(main, true)) return nullptr;
    return main;
  }

  // The launcher window of the class that shows now; null when none shows within the bound.
  HWND WaitForShown(const wchar_t* className) {
    HWND found = nullptr;
    Eventually([&] {
      found = FindWindowW(className, nullptr);
      return found && IsWindowVisible(found);
    });
    return found && IsWindowVisible(found) ? found : nullptr;
  }

  // The X window of the launcher window once it is mapped where the desktop has it.
  xcb_window_t WaitForXWindow(HWND window) {
    xcb_window_t x = 0;
    Eventually([&] {
      x = display_.WindowOf(window);
      return x && display_.Mapped(x) && SameRect(display_.PlaceOf(x), RectOf(window));
    });
    return x;
  }

  bool Click(POINT point) {
    return display_.Xdotool("mousemove " + std::to_string(point.x) + " " + std::to_string(point.y) + " click 1");
  }

  // Clicks until the click has its effect: a window that has just shown may take a first click
  // to become active, or still be busy starting. False when it never has the effect.
  bool ClickUntil(POINT point, const std::function<bool()>& effect) {
    return Eventually([&] { return Click(point) && Eventually(effect, kClickEffectBound); });
  }

  // The first run offers the install dialog at once, over the main window: closed with a click.
  void CloseTheInstallDialog() {
    HWND setup = WaitForShown(SetupPathForm::kClassName);
    ASSERT_NE(setup, nullptr);
    ASSERT_NE(WaitForXWindow(setup), 0u);
    ASSERT_TRUE(ClickUntil(At(RectOf(setup), kSetupClose), [&] { return !IsWindow(setup) || !IsWindowVisible(setup); }))
        << "the install dialog closes";
  }

  // Starts the launcher and closes its main window, after the install dialog: a first run
  // then offers its closing options.
  void OpenTheClosingOptions(HWND& main, xcb_window_t& mainX, HWND& options) {
    main = StartLauncher();
    ASSERT_NE(main, nullptr);
    mainX = WaitForXWindow(main);
    ASSERT_NE(mainX, 0u);
    CloseTheInstallDialog();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ClickUntil(At(RectOf(main), kMainClose), [&] {
      options = FindWindowW(OptionsBox::kClassName, nullptr);
      return options && IsWindowVisible(options);
    })) << "closing offers the choice";
    ASSERT_NE(WaitForXWindow(options), 0u);
  }

  // Whether the screen shows the window's latest present: each of its opaque pixels that is not
  // under one of the rectangles (other windows over it); `why` says what differs.
  bool ScreenShows(HWND window, const wchar_t* className, const std::vector<RECT>& covered, std::string& why) {
    const RECT rect = RectOf(window);
    Presented presented = ReadPresented(presents_, className, window);
    if (presented.width != rect.right - rect.left || presented.height != rect.bottom - rect.top) {
      why = "no present of the window's size " + Describe(rect);
      return false;
    }
    std::vector<uint32_t> screen = display_.Screen(rect);
    if (screen.size() != presented.argb.size()) {
      why = "no screenshot";
      return false;
    }
    int compared = 0;
    for (int y = 0; y < presented.height; ++y) {
      for (int x = 0; x < presented.width; ++x) {
        POINT p{rect.left + x, rect.top + y};
        bool hidden = false;
        for (const RECT& over : covered) {
          hidden = hidden || (p.x >= over.left && p.x < over.right && p.y >= over.top && p.y < over.bottom);
        }
        uint32_t pixel = presented.At(x, y);
        if (hidden || (pixel >> 24) != 0xFF) continue;
        ++compared;
        uint32_t seen = screen[static_cast<size_t>(y) * presented.width + x];
        if ((pixel & 0x00FFFFFF) != seen) {
          char text[96];
          std::snprintf(text, sizeof(text), "at %d,%d the screen has %06x, the present %06x", p.x, p.y, seen,
                        pixel & 0x00FFFFFF);
          why = text;
          return false;
        }
      }
    }
    why = std::to_string(compared) + " pixels compared";
    return compared > 0;
  }

  XDisplay display_;
  std::string content_;
  std::string presents_;
  std::unique_ptr<HttpServer> server_;
  std::unique_ptr<LauncherProcess> launcher_;
};

TEST_F(X11DisplayTest, TheMainWindowShowsWhereTheDesktopHasItWithItsPixels) {
  HWND main = StartLauncher();
  ASSERT_NE(main, nullptr);
  xcb_window_t x = WaitForXWindow(main);
  ASSERT_NE(x, 0u) << "no X window at " << Describe(RectOf(main));
  EXPECT_TRUE(SameRect(display_.PlaceOf(x), RectOf(main)));
  std::string why;
  EXPECT_TRUE(Eventually([&] {
    std::vector<RECT> covered;
    if (HWND setup = FindWindowW(SetupPathForm::kClassName, nullptr); setup && IsWindowVisible(setup)) {
      covered.push_back(RectOf(setup));
    }
    return ScreenShows(main, L"Launcher", covered, why);
  })) << why;
  // The window's emblem at both sizes, for the window manager's title bar and task bar: each
  // entry its width, height and straight ARGB rows, some of them opaque.
  std::vector<std::pair<uint32_t, uint32_t>> sizes;
  bool opaque = true;
  EXPECT_TRUE(Eventually([&] {
    std::vector<uint32_t> icon = display_.Cardinals(x, "_NET_WM_ICON");
    sizes.clear();
    opaque = true;
    for (size_t at = 0; at + 2 <= icon.size();) {
      const uint32_t width = icon[at];
      const uint32_t height = icon[at + 1];
      const size_t count = static_cast<size_t>(width) * height;
      if (count == 0 || at + 2 + count > icon.size()) return false;
      sizes.emplace_back(width, height);
      opaque = opaque && std::any_of(icon.begin() + at + 2, icon.begin() + at + 2 + count,
                                     [](uint32_t pixel) { return (pixel >> 24) == 0xFF; });
      at += 2 + count;
    }
    return sizes.size() == 2;
  })) << sizes.size() << " icons on the X window";
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)},
      {GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)}};
  EXPECT_EQ(sizes, expected);
  EXPECT_TRUE(opaque) << "each icon shows the emblem";
}

TEST_F(X11DisplayTest, AClickOnTheMainButtonStartsTheInstall) {
  HWND main = StartLauncher();
  ASSERT_NE(main, nullptr);
  ASSERT_NE(WaitForXWindow(main), 0u);
  // Closed, the install dialog comes back with the main button.
  CloseTheInstallDialog();
  if (HasFatalFailure()) return;
  HWND setup = nullptr;
  const std::string game = testsupport::WorkDir() + "/Corvanth Game";
  ASSERT_TRUE(ClickUntil(At(RectOf(main), kMainButton), [&] {
    setup = FindWindowW(SetupPathForm::kClassName, nullptr);
    return (setup && IsWindowVisible(setup)) || fs::exists(game);
  })) << "the main button starts the install or offers it";
  if (!fs::exists(game)) {
    ASSERT_NE(WaitForXWindow(setup), 0u);
    ASSERT_TRUE(ClickUntil(At(RectOf(setup), kSetupInstall), [&] { return fs::exists(game); }))
        << "the install starts";
  }
  EXPECT_TRUE(Eventually([&] { return fs::exists(game + "/version_map.txt"); })) << "the game installs";
}

// While the install runs, closing asks first: the message box shows over the main window, and
// around its rounded panel the main window shows through.
TEST_F(X11DisplayTest, ALayeredMessageBoxShowsOverTheMainWindowWithClearCorners) {
  server_->AddFault(HttpFaultRule::Stall("/game/1_0_0/Data/world.pak", 4096));
  HWND main = StartLauncher();
  ASSERT_NE(main, nullptr);
  xcb_window_t mainX = WaitForXWindow(main);
  HWND setup = WaitForShown(SetupPathForm::kClassName);
  ASSERT_NE(setup, nullptr);
  ASSERT_NE(WaitForXWindow(setup), 0u);
  ASSERT_TRUE(ClickUntil(At(RectOf(setup), kSetupInstall), [&] { return server_->StallCount() > 0; }));
  HWND box = nullptr;
  ASSERT_TRUE(ClickUntil(At(RectOf(main), kMainClose), [&] {
    box = FindWindowW(MsgBox::kClassName, nullptr);
    return box && IsWindowVisible(box);
  })) << "closing during the install asks first";
  xcb_window_t boxX = WaitForXWindow(box);
  ASSERT_NE(boxX, 0u);
  std::vector<xcb_window_t> stacking = display_.Stacking();
  auto position = [&](xcb_window_t w) { return std::find(stacking.begin(), stacking.end(), w) - stacking.begin(); };
  EXPECT_GT(position(boxX), position(mainX)) << "the box is above the main window";

  // The box's corner is clear: the main window's own pixel shows there; its middle is the box's.
  const RECT boxRect = RectOf(box);
  const RECT mainRect = RectOf(main);
  std::string why;
  EXPECT_TRUE(Eventually([&] {
    Presented boxPresent = ReadPresented(presents_, MsgBox::kClassName, box);
    Presented mainPresent = ReadPresented(presents_, L"Launcher", main);
    if (boxPresent.argb.empty() || mainPresent.argb.empty()) return false;
    // Around the rounded panel the box is a faint shade; a display without a compositor
    // leaves such pixels out, so the main window shows there.
    if ((boxPresent.At(0, 0) >> 24) >= 0x80) {
      why = "the box's corner is not see-through";
      return false;
    }
    std::vector<uint32_t> corner = display_.Screen(RECT{boxRect.left, boxRect.top, boxRect.left + 1, boxRect.top + 1});
    uint32_t below = mainPresent.At(boxRect.left - mainRect.left, boxRect.top - mainRect.top) & 0x00FFFFFF;
    if (corner.size() != 1 || corner[0] != below) {
      why = "the corner does not show the main window";
      return false;
    }
    return ScreenShows(box, MsgBox::kClassName, {}, why);
  })) << why;
}

// The closing options of a first run: "Exit the launcher" ends it.
TEST_F(X11DisplayTest, ClosingExitsWhenTheUserChoosesSo) {
  HWND main = nullptr;
  xcb_window_t mainX = 0;
  HWND options = nullptr;
  OpenTheClosingOptions(main, mainX, options);
  if (HasFatalFailure()) return;
  // A radio button stays chosen however often it is clicked.
  ASSERT_TRUE(Click(At(RectOf(options), kExitOption)));
  ASSERT_TRUE(Click(At(RectOf(options), kExitOption)));
  ASSERT_TRUE(ClickUntil(At(RectOf(options), kOptionsOk), [&] { return !IsWindow(main); })) << "the launcher exits";
  EXPECT_EQ(launcher_->Wait(), 0);
  EXPECT_TRUE(Eventually([&] { return display_.WindowOf(main) == 0; })) << "its X windows go with it";
}

// The first choice, the tray: the main window hides, and its X window with it.
TEST_F(X11DisplayTest, ClosingHidesWhenTheUserChoosesSo) {
  HWND main = nullptr;
  xcb_window_t mainX = 0;
  HWND options = nullptr;
  OpenTheClosingOptions(main, mainX, options);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(ClickUntil(At(RectOf(options), kOptionsOk), [&] { return !IsWindowVisible(main); }));
  EXPECT_TRUE(Eventually([&] { return !display_.Mapped(mainX); })) << "the X window hides too";
  PostMessageW(main, LauncherMessage::ExitLauncher, 0, 0);
  EXPECT_EQ(launcher_->Wait(), 0);
}

// Without a window manager the launcher moves its window itself as the pointer drags the
// caption; the X window follows each move.
TEST_F(X11DisplayTest, TheXWindowFollowsTheLaunchersOwnMoves) {
  HWND main = StartLauncher();
  ASSERT_NE(main, nullptr);
  xcb_window_t mainX = WaitForXWindow(main);
  ASSERT_NE(mainX, 0u);
  CloseTheInstallDialog();
  if (HasFatalFailure()) return;
  const RECT before = RectOf(main);
  const POINT grab = At(before, kMainCaption);
  ASSERT_TRUE(display_.Xdotool("mousemove " + std::to_string(grab.x) + " " + std::to_string(grab.y) +
                               " mousedown 1 mousemove_relative -- 60 30 mousemove_relative -- 60 30"));
  ASSERT_TRUE(Eventually([&] { return RectOf(main).left == before.left + 120; })) << Describe(RectOf(main));
  ASSERT_TRUE(display_.Xdotool("mouseup 1"));
  const RECT after = RectOf(main);
  EXPECT_EQ(after.left, before.left + 120);
  EXPECT_EQ(after.top, before.top + 60);
  EXPECT_TRUE(Eventually([&] { return SameRect(display_.PlaceOf(mainX), after); }))
      << "the X window is at " << Describe(display_.PlaceOf(mainX)) << ", the window at " << Describe(after);
}

// With a window manager the caption drag is its own: the window manager moves the X window and
// the launcher's window follows.
TEST_F(X11DisplayTest, ACaptionDragThroughTheWindowManagerMovesTheWindow) {
  if (!display_.StartWindowManager()) GTEST_SKIP() << "no window manager (openbox) to drag with";
  HWND main = StartLauncher();
  ASSERT_NE(main, nullptr);
  xcb_window_t mainX = WaitForXWindow(main);
  ASSERT_NE(mainX, 0u);
  CloseTheInstallDialog();
  if (HasFatalFailure()) return;
  const RECT before = RectOf(main);
  const POINT grab = At(before, kMainCaption);
  ASSERT_TRUE(display_.Xdotool("mousemove " + std::to_string(grab.x) + " " + std::to_string(grab.y) + " mousedown 1"));
  // The window manager takes the drag over once the launcher asked it to.
  for (int step = 1; step <= 10 && RectOf(main).left == before.left; ++step) {
    ASSERT_TRUE(display_.Xdotool("mousemove " + std::to_string(grab.x + 15 * step) + " " +
                                 std::to_string(grab.y + 5 * step)));
    Eventually([&] { return RectOf(main).left != before.left; }, std::chrono::milliseconds(500));
  }
  ASSERT_TRUE(display_.Xdotool("mousemove " + std::to_string(grab.x + 150) + " " + std::to_string(grab.y + 50) +
                               " mouseup 1"));
  EXPECT_TRUE(Eventually([&] { return RectOf(main).left == before.left + 150 && RectOf(main).top == before.top + 50; }))
      << "the window is at " << Describe(RectOf(main));
  EXPECT_TRUE(Eventually([&] { return SameRect(display_.PlaceOf(mainX), RectOf(main)); }))
      << "the X window is at " << Describe(display_.PlaceOf(mainX));
}

}  // namespace

// Output of a shell command, run on the display by a process that is not headless.
std::string OnDisplay(const XDisplay& display, const std::string& command) {
  const std::string line = "env -u " + std::string(platform::display::kHeadlessVariable) + " DISPLAY=" +
                           display.name() + " " + command + " 2>/dev/null";
  std::string output;
  if (FILE* pipe = popen(line.c_str(), "r")) {
    char buffer[256];
    while (size_t got = std::fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

// The program's clipboard is the display's CLIPBOARD: text it sets reaches another application
// (xclip), and text another application sets reaches the program, line ends translated both ways.
TEST_F(X11DisplayTest, TheClipboardIsSharedWithTheDisplaysOtherApplications) {
  if (std::system("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "no xclip";
  const std::string peer = "'" + testsupport::BinDir() + "/window_peer'";
  const std::string stop = testsupport::TestDir() + "/stop";
  const std::string ours = "Corvanth \xE0\xB8\x82\xE0\xB8\xAD\n\xE6\x97\xA5\xE6\x9C\xAC";  // Thai, Japanese
  ASSERT_EQ(OnDisplay(display_, peer + " clipboard-set '" + ours + "' '" + stop + "' >/dev/null & echo started"),
            "started\n");
  std::string seen;
  EXPECT_TRUE(Eventually([&] {
    seen = OnDisplay(display_, "timeout 10 xclip -o -selection clipboard -t UTF8_STRING");
    return seen == ours;
  })) << "xclip reads \"" << seen << "\"";
  EXPECT_NE(OnDisplay(display_, "timeout 10 xclip -o -selection clipboard -t TARGETS").find("UTF8_STRING"), std::string::npos);
  WriteFileBytes(stop, "");

  // Another application's text, served until another owner takes the clipboard. A read that
  // hangs (xclip at times does on a transfer in pieces) is given up and tried again.
  const std::string theirs = "from X\nsecond line";
  WriteFileBytes(testsupport::TestDir() + "/theirs", theirs);
  ASSERT_EQ(std::system(("DISPLAY=" + display_.name() + " timeout 60 xclip -quiet -i -selection clipboard '" +
                         testsupport::TestDir() + "/theirs' >/dev/null 2>&1 &")
                            .c_str()),
            0);
  EXPECT_TRUE(Eventually([&] { return OnDisplay(display_, "timeout 10 xclip -o -selection clipboard") == theirs; }));
  EXPECT_EQ(OnDisplay(display_, peer + " clipboard-get"), "from X\r\nsecond line");

  // A text too big for one request comes in pieces (INCR); it arrives whole.
  std::string big;
  for (int line = 0; big.size() < (3u << 20); ++line) big += "line " + std::to_string(line) + " \xE0\xB8\x82\n";
  WriteFileBytes(testsupport::TestDir() + "/big", big);
  ASSERT_EQ(std::system(("DISPLAY=" + display_.name() + " timeout 60 xclip -quiet -i -selection clipboard '" +
                         testsupport::TestDir() + "/big' >/dev/null 2>&1 &")
                            .c_str()),
            0);
  EXPECT_TRUE(Eventually([&] { return OnDisplay(display_, "timeout 10 xclip -o -selection clipboard").size() == big.size(); }));
  std::string crlf;
  for (char c : big) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const std::string got = OnDisplay(display_, peer + " clipboard-get");
  EXPECT_EQ(got.size(), crlf.size());
  EXPECT_TRUE(got == crlf) << "the text arrives whole and in order";
}

namespace {

// The monitor is the X screen: on a screen of another size than the headless desktop's, the
// launcher centres its main window on it.
class X11OtherScreenTest : public X11DisplayTest {
 protected:
  std::string ScreenSize() const override { return "1600x900"; }
};

TEST_F(X11OtherScreenTest, TheMainWindowIsCentredOnTheScreen) {
  HWND main = StartLauncher();
  ASSERT_NE(main, nullptr);
  ASSERT_NE(WaitForXWindow(main), 0u);
  const RECT rect = RectOf(main);
  EXPECT_NEAR((rect.left + rect.right) / 2, 800, 1) << Describe(rect);
  EXPECT_NEAR((rect.top + rect.bottom) / 2, 450, 1) << Describe(rect);
  PostMessageW(main, LauncherMessage::ExitLauncher, 0, 0);
  EXPECT_EQ(launcher_->Wait(), 0);
}

// The install dialog's folder picker opens the folder dialog the desktop draws, on the display:
// a folder typed into its field is the one chosen.
TEST_F(X11DisplayTest, TheFolderDialogOpensOnTheDisplayAndAFolderIsPickedThroughX) {
  const std::string target = testsupport::WorkDir() + "/Games on X";
  fs::create_directories(target);
  HWND main = StartLauncher();
  ASSERT_NE(main, nullptr);
  HWND setup = WaitForShown(SetupPathForm::kClassName);
  ASSERT_NE(setup, nullptr);
  ASSERT_NE(WaitForXWindow(setup), 0u);
  HWND dialog = nullptr;
  ASSERT_TRUE(ClickUntil(At(RectOf(setup), kSetupChange), [&] {
    dialog = FindWindowW(platform::testing::kFolderDialogClassName, nullptr);
    return dialog && IsWindowVisible(dialog);
  })) << "the change button opens the folder dialog";
  ASSERT_NE(WaitForXWindow(dialog), 0u);
  const POINT field = At(RectOf(dialog), kFolderField);
  ASSERT_TRUE(display_.Xdotool("mousemove " + std::to_string(field.x) + " " + std::to_string(field.y) +
                               " click 1 key ctrl+a"));
  ASSERT_TRUE(display_.Xdotool("type --delay 20 '" + target + "'"));
  ASSERT_TRUE(display_.Xdotool("key Return"));
  EXPECT_TRUE(Eventually([&] { return !IsWindow(dialog); })) << "the dialog closes";
  const auto pickers = platform::testing::FolderPickersShown();
  ASSERT_FALSE(pickers.empty());
  EXPECT_EQ(pickers.back().answer, L"folder");
  EXPECT_EQ(pickers.back().folder, platform::WindowsPathFromHost(target));
}

// The download speed field lies below the visible part of the settings page: a person reaches
// it with Tab from the option above, types a new limit on the X keyboard and confirms. The
// field shows on the screen while it is typed into, and the limit typed is the one stored.
TEST_F(X11DisplayTest, ASpeedLimitTypedThroughXAfterTabIsStored) {
  WriteFileBytes("save/EnvConfig.json",
                 "{\"languageType\": 0, \"gamePath\": \"game\", \"closeToHide\": false, \"autoUpdate\": true,"
                 " \"downloadLimit\": true, \"downloadSpeed\": 4096, \"predlcLimit\": false,"
                 " \"predlcSpeed\": 4096, \"automaticStart\": false}");
  HWND main = StartLauncher();
  ASSERT_NE(main, nullptr);
  ASSERT_NE(WaitForXWindow(main), 0u);
  HWND settings = nullptr;
  // With settings of its own the launcher offers no first install: the main window is free.
  ASSERT_TRUE(ClickUntil(At(RectOf(main), kMainSettings), [&] {
    settings = FindWindowW(SettingForm::kClassName, nullptr);
    return settings && IsWindowVisible(settings);
  })) << "the settings button opens the window";
  ASSERT_NE(WaitForXWindow(settings), 0u);
  ASSERT_TRUE(Click(At(RectOf(settings), kAutoUpdateOn)));
  std::string keys = "key --delay 20";
  for (int tab = 0; tab < kTabsToSpeedField; ++tab) keys += " Tab";
  keys += " End BackSpace BackSpace BackSpace BackSpace";
  ASSERT_TRUE(display_.Xdotool(keys));
  ASSERT_TRUE(display_.Xdotool("type --delay 20 10240"));
  // Enter commits the field and keeps the window open.
  ASSERT_TRUE(display_.Xdotool("key Return"));
  // The screen shows what the launcher presented of the window (the page scrolled to the field
  // is checked in the window tests).
  std::string why;
  EXPECT_TRUE(Eventually([&] { return ScreenShows(settings, SettingForm::kClassName, {}, why); })) << why;
  ASSERT_TRUE(IsWindow(settings)) << "Enter in the field keeps the window";
  ASSERT_TRUE(ClickUntil(At(RectOf(settings), kSettingsOk), [&] { return !IsWindow(settings); }))
      << "OK closes the window";
  EXPECT_TRUE(Eventually([&] {
    return FileBytes("save/EnvConfig.json").find("\"downloadSpeed\" : 10240") != std::string::npos;
  })) << FileBytes("save/EnvConfig.json");
}

}  // namespace
