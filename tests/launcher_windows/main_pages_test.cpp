// The main window from the theme's real layout with the browser library running on the
// scripted engine: the title and version, the titles of the language in use, the jump links
// opening their pages through the shell, the announcement page loaded with the language
// appended and shown once loaded, its links opened in the system's browser (web links only),
// and the page asking the launcher about itself through the script bridge.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser/cef_control.h"
#include "browser/cef_manager.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_fonts.h"
#include "launcher/core/launcher_message.h"
#include "launcher/update/state.h"
#include "launcher/windows/main_form.h"
#include "launcher/windows/main_pages.h"
#include "launcher/windows/main_widgets.h"
#include "ui/controls/list_box.h"
#include "ui/controls/tab_box.h"
#include "launcher/windows/ui_hooks.h"
#include "platform/kernel/paths.h"
#include "platform/testing/browser_engine.h"
#include "platform/testing/clock.h"
#include "platform/testing/monitors.h"
#include "platform/testing/presented_windows.h"
#include "platform/testing/shell.h"
#include "platform/testing/user_input.h"
#include "tests/launcher_windows/ui_thread.h"
#include "tests/support/file_bytes.h"
#include "tests/support/http_server.h"
#include "tests/support/registered_thread.h"
#include "tests/support/test_dirs.h"
#include "ui/controls/label.h"
#include "ui/core/box.h"
#include "ui/core/language_table.h"
#include "ui/core/timer_service.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScriptedBrowserEngine;

// Reaching this limit means a failed wait: Until returns as soon as its condition holds, so a
// passing wait costs no more than the work itself needs.
constexpr std::chrono::seconds kWaitLimit{30};
// The address already carries a query, so the language is expected as a further parameter,
// "&lang=th", and not as "?lang=th".
constexpr const char* kAnnouncement = "http://127.0.0.1:9/announce/index.html?from=launcher";

// Polls on the calling thread. The condition is tested before the deadline, so it runs at least
// once, and it may run many times, so it must bear repeating. A false result means the limit
// passed.
bool Until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// GetEnvironmentVariableW returns 0 for a missing variable and for an empty one, so both come back
// as "<unset>". The buffer has room for the longest value Windows allows, so the length is never a
// request for more space.
std::wstring Variable(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD length = GetEnvironmentVariableW(name, value, 32768);
  return length ? std::wstring(value, length) : std::wstring(L"<unset>");
}

// Three threads meet here: the test's own, ui_ for the window and its controls, and worker_ for
// the carousel's timer. The helpers cross to the UI thread with RunAndWait, which blocks, so their
// lambdas can capture locals by reference. Derived fixtures steer SetUp and Open through chromium_
// and theme_.
class MainPagesTest : public testing::Test {
 protected:
  // The environment is saved before AddBrowserDirToPath can change it, and the engine is chosen
  // before Initialize starts the library on it. A failed ASSERT here skips the test body but not
  // TearDown, which therefore copes with a form and a window that were never made.
  void SetUp() override {
    path_ = Variable(L"PATH");
    comSpec_ = Variable(L"ComSpec");
    InstallUiHooks(model_, modelHooks_, launcherHooks_);
    // The replaced factory yields no state object. It has to be in place before SetHooks passes
    // the table to the model; tests that change modelHooks_ later call SetHooks again.
    modelHooks_.makePrepareState = [](int32_t) -> std::unique_ptr<State> { return nullptr; };
    model_.SetHooks(modelHooks_);
    model_.ChangeSettings([](EnvConfig& settings) {
      settings.gamePath = L"game";
      settings.closeToHide = false;
    });
    model_.stateMachineStarted = true;
    fs::create_directories("save");
    // The library is present beside the "executable" and starts on the scripted engine.
    fs::create_directories(testsupport::WorkDir() + "/cef");
    // An empty file is enough because it is needed for its presence, not its content.
    testsupport::WriteFileBytes(testsupport::WorkDir() + "/cef/zav_libcef.dll", "");
    const std::wstring folder = platform::WindowsPathFromHost(testsupport::WorkDir()) + L"\\";
    ASSERT_TRUE(zav_comp::CefManager::AddBrowserDirToPath(folder));
    if (chromium_) {
      platform::testing::UseChromiumBrowserEngine();
    } else {
      // engine_ is filled on this branch alone. With the real engine it stays null, so Sent and
      // the scripted calls belong to tests that leave chromium_ false.
      engine_ = std::make_unique<ScriptedBrowserEngine>(platform::testing::UseScriptedBrowserEngine());
    }
    CefSettings settings = {};
    // The library reads the size field to learn which layout of the structure the caller was built
    // with, so it is set before the structure is passed on.
    settings.size = sizeof settings;
    ASSERT_TRUE(zav_comp::CefManager::Instance().Initialize(folder + zav_comp::kBrowserDataFolderName, settings));
  }
  // The order matters: web views out of their parents, then the wait for a browser count of zero,
  // then the window and the UI framework, then the browser library, and last the environment.
  // Shutting the library down earlier would leave browsers open under it.
  void TearDown() override {
    // The web views go first and their browsers close while the UI loop still runs.
    ui_.RunAndWait([this] {
      for (const wchar_t* name : {L"webview", L"webview_debug"}) {
        // form_ is null when Open never ran or failed, and a layout may lack either name; both
        // cases give a null view and nothing to remove.
        ui::Control* view = form_ ? form_->ControlByName(name) : nullptr;
        if (view && view->GetParent()) view->GetParent()->Remove(view);
      }
    });
    EXPECT_TRUE(Until([this] {
      // Starting from -1 keeps a count that was never read from passing as zero. Each poll is a
      // separate round on the UI thread, which leaves that thread free between polls to finish
      // closing the browsers.
      int live = -1;
      ui_.RunAndWait([&] { live = zav_comp::CefManager::Instance().liveBrowserCount; });
      return live == 0;
    }));
    // The window goes before the framework that draws it. The language table is a single instance
    // that outlives the test, so its texts and language are cleared or the next test would start
    // with them.
    ui_.RunUnlessEnded([this] {
      if (IsWindow(window_)) DestroyWindow(window_);
      launcherHooks_.shutdownUi();
      ui::LanguageTable::Instance().Clear();
      ui::LanguageTable::Instance().SetLanguage(L"");
    });
    zav_comp::CefManager::Instance().Shutdown();
    SetEnvironmentVariableW(L"PATH", path_.c_str());
    // A null value deletes the variable. Without this case the marker "<unset>" itself would
    // become the value of ComSpec.
    SetEnvironmentVariableW(L"ComSpec", comSpec_ == L"<unset>" ? nullptr : comSpec_.c_str());
  }

  // Whatever the model, hooks or theme_ should hold for the window must be set before this call.
  // Inside, the steps build on each other: resources, fonts, framework, theme configuration, then
  // the form. All of it runs on the UI thread, which then owns the window.
  void Open(const std::string& language) {
    model_.ChangeSettings([&](EnvConfig& settings) { settings.languageCode = language; });
    ui_.RunAndWait([&] {
      model_.OpenResourceZip();
      InstallLauncherFonts();  // as launcher.exe does before the framework starts
      // The language goes in twice, narrow in the settings and wide here. Widening one character
      // at a time holds for plain ASCII codes such as "th".
      launcherHooks_.initializeUi(L"resources\\", theme_, std::wstring(language.begin(), language.end()));
      model_.LoadThemeConfig();
      form_ = MainForm::Create(model_);
      ASSERT_NE(form_, nullptr);
      form_->Show();
      // The handle is kept so that the test's thread can compare it in Opened and TearDown can
      // check it with IsWindow without touching the form.
      window_ = form_->handle();
    });
    Settle();
  }
  // Effects timed by clock_ move only as frames are run. The default of 40 is enough for the
  // carousel's slide to end, which the carousel test checks by its scroll position.
  void Settle(int frames = 40) {
    ui_.RunFrames(clock_, frames);
  }
  // The text is copied out on the UI thread. A missing control, or one that is not a label, gives
  // an empty string, so a comparison with a real text fails instead of crashing.
  std::wstring Text(const wchar_t* name) {
    std::wstring text;
    ui_.RunAndWait([&] {
      if (auto* label = dynamic_cast<ui::Label*>(form_->ControlByName(name))) text = label->GetText();
    });
    return text;
  }
  zav_comp::CefControl* WebView() {
    zav_comp::CefControl* view = nullptr;
    ui_.RunAndWait([&] { view = dynamic_cast<zav_comp::CefControl*>(form_->ControlByName(L"webview")); });
    return view;
  }
  // The browser may appear some time after the window does, so this polls until the control has
  // one. It returns 0 if none came within the limit.
  int View() {
    int view = 0;
    Until([&] {
      ui_.RunAndWait([&] {
        if (zav_comp::CefControl* control = WebViewOnUi()) {
          if (CefRefPtr<CefBrowser> browser = control->Browser()) view = browser->GetIdentifier();
        }
      });
      return view != 0;
    });
    return view;
  }
  // Makes no thread change of its own, so it is called from inside a RunAndWait lambda. The result
  // is null when the layout has no such control or it is of another type.
  zav_comp::CefControl* WebViewOnUi() { return dynamic_cast<zav_comp::CefControl*>(form_->ControlByName(L"webview")); }
  bool WebViewVisible() {
    bool visible = false;
    ui_.RunAndWait([&] { visible = WebViewOnUi() && WebViewOnUi()->IsVisible(); });
    return visible;
  }
  // Looks through the whole command log for an exact match, so it does not matter when the command
  // was sent or what followed it. A missing command costs the full wait; checks for absence read
  // Commands directly instead.
  bool Sent(const std::string& command) {
    return Until([&] {
      for (const std::string& seen : engine_->Commands()) {
        if (seen == command) return true;
      }
      return false;
    });
  }
  // The shell's "open" requests for that address.
  int Opened(const std::wstring& url) {
    // A count rather than a yes or no, so that a link opened twice fails a test expecting 1.
    // Requests with another verb or another owner window do not count.
    int count = 0;
    for (const auto& execution : platform::testing::ShellExecutions()) {
      count += execution.file == url && execution.verb == L"open" && execution.window == window_;
    }
    return count;
  }

  // The real engine rather than the scripted one.
  bool chromium_ = false;
  // Relative to the "resources\\" folder given to initializeUi. Open reads it, so a fixture with
  // its own theme sets it before opening.
  std::wstring theme_ = L"themes\\default";
  std::wstring path_;
  std::wstring comSpec_;
  platform::testing::ScopedMonitors monitors_{{{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, 96}}};
  platform::testing::ManualClock clock_;
  // Members are destroyed in reverse order, so the engine, the worker and the UI thread declared
  // below go while the model and its hooks still exist.
  LauncherData model_;
  ModelHooks modelHooks_;
  LauncherHooks launcherHooks_;
  windowstest::UiThread ui_;
  // Stands in for the thread the carousel's timer runs on; Tick calls OnPosterTimer here and not
  // on the UI thread.
  testsupport::RegisteredThread worker_{kMiscThreadId, zbase::MessageLoop::kDefault};
  std::unique_ptr<ScriptedBrowserEngine> engine_;
  MainForm* form_ = nullptr;
  HWND window_ = nullptr;
};

struct LanguageCase {
  const char* language;
  const wchar_t* subtitle;
};

TEST_F(MainPagesTest, TheTitlesFollowTheLanguageAndTheVersionIsShown) {
  model_.SetActivityAddr(kAnnouncement);
  model_.ChangeVersions([](VersionStrings& versions) { versions.versionDisplayText = "1.0.2"; });
  Open("th");
  EXPECT_EQ(Text(L"text_title_main"), L"Corvanth");
  EXPECT_EQ(Text(L"text_title_sub"), L"มงกุฎที่จมหาย");
  EXPECT_EQ(Text(L"wnd_title"), L"Corvanth");
  EXPECT_EQ(Text(L"text_version"), L"1.0.2");
  // The scripted engine logs a navigation as the word, the browser's number, its main frame and
  // the address. For browser 1 that is "navigate 1 main-1 " followed by the address ending in
  // "&from"-style parameters, here "?from=launcher&lang=th".
  EXPECT_TRUE(Sent("navigate " + std::to_string(View()) + " main-" + std::to_string(View()) + " " + kAnnouncement +
                   "&lang=th"));
}

TEST_F(MainPagesTest, TheArabicTitlesComeWithTheirLanguage) {
  // SetActivityAddr is deliberately not called before this, so the model has no page address from
  // the test and the web view has nothing to show.
  Open("ar");
  EXPECT_EQ(Text(L"text_title_sub"), L"التاج الغارق");
  EXPECT_FALSE(WebViewVisible()) << "no address, no page";
}

TEST_F(MainPagesTest, TheAnnouncementPageShowsOnceLoadedAndItsWebLinksOpenInTheSystemsBrowser) {
  model_.SetActivityAddr(kAnnouncement);
  Open("ja");
  const int view = View();
  const std::string url = std::string(kAnnouncement) + "&lang=ja";
  ASSERT_TRUE(Sent("navigate " + std::to_string(view) + " main-" + std::to_string(view) + " " + url));
  // Checked after the navigation was seen and before PlayLoad ends it: the view is hidden although
  // a load is under way, not because nothing has begun.
  EXPECT_FALSE(WebViewVisible()) << "hidden until its first load ends";
  engine_->PlayLoad(view, url, 200, "Corvanth");
  EXPECT_TRUE(Until([&] { return WebViewVisible(); }));

  const std::string frame = ScriptedBrowserEngine::MainFrame(view);
  engine_->Events().PopupRequested(view, frame, "https://127.0.0.1:9/notes.html", "_blank",
                                   WOD_NEW_FOREGROUND_TAB, true);
  engine_->Events().PopupRequested(view, frame, "file:///etc/passwd", "_blank", WOD_NEW_FOREGROUND_TAB, true);
  EXPECT_TRUE(Until([&] { return Opened(L"https://127.0.0.1:9/notes.html") == 1; }));
  // The file address was requested after the web one, so seeing the web link opened does not show
  // that the other was handled. An empty round on the UI thread gives it a turn before the count
  // of 0 is read.
  ui_.RunAndWait();
  EXPECT_EQ(Opened(L"file:///etc/passwd"), 0) << "only web links reach the shell";
  // Searching for part of the address catches a navigation to it in any form, with any browser or
  // frame number.
  for (const std::string& command : engine_->Commands()) {
    EXPECT_EQ(command.find("notes.html"), std::string::npos) << "nothing navigates inside the launcher: " << command;
  }
}

TEST_F(MainPagesTest, ThePageAsksTheLauncherAboutItselfThroughTheBridge) {
  model_.SetActivityAddr(kAnnouncement);
  Open("en");
  const int view = View();
  const int context = engine_->AddContext(view, ScriptedBrowserEngine::MainFrame(view), "http://127.0.0.1:9");
  // The callback may run on a different thread from the one polling below, so both take this lock
  // before touching the answer.
  std::mutex lock;
  std::string answer;
  Json::Value name;
  name["v"] = "launcher_info";
  // The page's callback receives the reply as its second argument; the first is ignored. It is
  // turned into JSON text within the same context so that it can be compared as a string.
  const Json::Value callback = engine_->AddFunction(context, [&](const Json::Value&, const std::vector<Json::Value>& args) {
    std::lock_guard<std::mutex> hold(lock);
    answer = engine_->Stringify(context, args.at(1));
    return cefstub::PageCallResult{true, Json::Value(), ""};
  });
  engine_->CallNative(view, context, 0, "call", {name, callback});
  ASSERT_TRUE(Until([&] {
    std::lock_guard<std::mutex> hold(lock);
    return !answer.empty();
  }));
  // Compared as exact text, so the order of the keys and the lack of spaces count too. The version
  // comes from the model because this test sets none itself.
  EXPECT_EQ(answer, "{\"language\":\"en\",\"version\":\"" + model_.Versions().versionDisplayText + "\"}");
}

TEST_F(MainPagesTest, JumpLinksOpenTheirPagesThroughTheShell) {
  // Each link has its two images, the id of its tooltip text and the name under which namedLinks
  // holds its address. STRING_GET_GAME reads "Install" in English, which the tooltip check uses.
  model_.jumpLinks = {{"../public/radio_normal.png", "../public/radio_selected.png", "STRING_GET_GAME", "Forum_Discord"},
                      {"../public/radio_normal.png", "../public/radio_selected.png", "", "FAQ"}};
  model_.namedLinks = {{"Forum_Discord", "https://127.0.0.1:9/discord"}, {"FAQ", "https://127.0.0.1:9/faq"}};
  // The theme's configuration is read again as the window opens: the links stay as set.
  modelHooks_.readResourceFile = nullptr;
  // The changed hooks must reach the model before Open loads the theme's configuration.
  model_.SetHooks(modelHooks_);
  Open("en");
  std::vector<POINT> places;
  ui_.RunAndWait([&] {
    auto* box = dynamic_cast<ui::Box*>(form_->ControlByName(L"jump_links"));
    ASSERT_NE(box, nullptr);
    // A failed ASSERT leaves the lambda, not the test. The list of places then stays empty,
    // nothing is clicked and the counts at the end fail as well.
    ASSERT_EQ(box->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
      const RECT r = box->GetItemAt(i)->GetPosition();
      EXPECT_GT(r.right - r.left, 0);
      places.push_back(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    EXPECT_EQ(box->GetItemAt(0)->TooltipText(), L"Install");
  });
  // Each click gets its own round on the UI thread, with the messages pumped before it ends, so
  // the first link is dealt with before the second is pressed.
  for (POINT place : places) {
    ui_.RunAndWait([&] {
      platform::testing::Click(platform::testing::ScreenPoint(window_, place));
      platform::testing::PumpMessages();
    });
  }
  // Exactly one request for each address shows that the two items lead to different pages and that
  // one press opens one page.
  EXPECT_EQ(Opened(L"https://127.0.0.1:9/discord"), 1);
  EXPECT_EQ(Opened(L"https://127.0.0.1:9/faq"), 1);
}

// The sample content's announcement page, served as tools/make-sample-content serves it, in
// the main window with the real engine: it shows once loaded, with its banner where the page
// puts it, in the language appended to its address.
class AnnouncementPageTest : public MainPagesTest, public testing::WithParamInterface<const char*> {
 protected:
  // SetUp reads chromium_ while choosing the engine, so it has to be set by the time the
  // constructor ends.
  AnnouncementPageTest() { chromium_ = true; }
  void SetUp() override {
    MainPagesTest::SetUp();
    const std::string source = std::string(CORVANTH_SOURCE_DIR) + "/tools/";
    const std::string banner = testsupport::WorkDir() + "/banner.png";
    // The drawing tool's file name has no .py ending, so an ordinary import would not find it. The
    // loader is named explicitly and the file is run as a module called d, whose functions then
    // draw and write the banner.
    const std::string draw = "python3 -c \"import importlib.machinery as m, importlib.util as u; "
                             "l = m.SourceFileLoader('d', '" + source + "draw-dialog-images'); "
                             "d = u.module_from_spec(u.spec_from_loader('d', l)); l.exec_module(d); "
                             "d.png('" + banner + "', 420, 150, d.announcement_banner(420, 150))\"";
    // The banner must exist before Serve reads it below, so a failed drawing stops here.
    ASSERT_EQ(std::system(draw.c_str()), 0);
    Serve("/announce/index.html", source + "sample-announcement/index.html", "text/html; charset=utf-8");
    Serve("/announce/style.css", source + "sample-announcement/style.css", "text/css");
    Serve("/announce/banner.png", banner, "image/png");
  }
  // The file is read once, now, and later changes to it are not served. The handler outlives this
  // call, so it holds its own copies of the body and the type.
  void Serve(const std::string& path, const std::string& file, const std::string& type) {
    const std::string body = testsupport::FileBytes(file);
    server_.SetHandler(path, [body, type](const testsupport::HttpRequest&) {
      testsupport::HttpResponse response;
      response.headers = {{"Content-Type", type}};
      response.body = body;
      return response;
    });
  }
  // A presented pixel of the window mostly of that colour.
  bool ShowsNear(POINT client, uint32_t colour) {
    // Stays 0 when the window has presented nothing. Against the gold colour that fails at once,
    // as its red part 0xE0 is 224 away from 0.
    uint32_t pixel = 0;
    ui_.RunAndWait([&] {
      InvalidateRect(window_, nullptr, FALSE);
      SendMessageW(window_, WM_PAINT, 0, 0);
      if (auto shown = platform::testing::ReadPresentedWindow(window_)) pixel = shown->seen.At(client.x, client.y);
    });
    // Compares blue, green and red and leaves out alpha. A difference of exactly 50 still passes:
    // for 0xFFE0B040 blue may be 14 to 114, green 126 to 226 and red 174 or more. The tolerance
    // allows for scaling and blending by the real engine.
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((pixel >> shift) & 0xFF);
      const int b = static_cast<int>((colour >> shift) & 0xFF);
      if (a - b > 50 || b - a > 50) return false;
    }
    return true;
  }

  testsupport::HttpServer server_;
};

TEST_P(AnnouncementPageTest, ShowsInTheMainWindowWithItsBannerInTheLanguageInUse) {
  // Also written for a person to look at when CORVANTH_RENDER_PNG_DIR is set.
  const std::string language = GetParam();
  model_.SetActivityAddr(server_.Url("/announce/index.html?from=launcher"));
  model_.ChangeVersions([](VersionStrings& versions) { versions.versionDisplayText = "1.0.2"; });
  Open(language);
  ASSERT_TRUE(Until([&] { return WebViewVisible(); })) << "shown once its first load ended";
  // The server files requests by path without the query, so the query is checked separately on the
  // first request.
  const std::vector<testsupport::HttpRequest> asked = server_.RequestsFor("/announce/index.html");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front().query, "from=launcher&lang=" + language);

  RECT view = {};
  ui_.RunAndWait([&] { view = WebViewOnUi()->GetPosition(); });
  // The banner: 420 x 150, 8 pixels in from the page's leading side, centred vertically; the
  // crown's gold band lies at (210, 80) of it.
  const int bannerLeft = language == "ar" ? view.right - 8 - 420 : view.left + 8;
  // Either way the point lies 8 + 210 = 218 pixels in from the leading side: view.left + 218, or
  // view.right - 218 in Arabic. For a view from 100 to 400 in height, the banner starts at 100 +
  // 75 = 175 and the point is at 255.
  const POINT gold = {bannerLeft + 210, view.top + (view.bottom - view.top - 150) / 2 + 80};
  // The view being visible does not mean the image has been painted yet, so the pixel is polled,
  // with a repaint for each look.
  EXPECT_TRUE(Until([&] { return ShowsNear(gold, 0xFFE0B040); })) << language;
  // Runs even after a wrong colour, because the check above is an EXPECT, so the picture is there
  // to explain the failure.
  if (const char* folder = std::getenv("CORVANTH_RENDER_PNG_DIR")) {
    ui_.RunAndWait([&] {
      platform::testing::WritePresentedPng(window_, std::string(folder) + "/main_announcement_" + language + ".png");
    });
  }
}

// Each language runs as a test of its own with a fresh fixture. Arabic covers the layout that
// starts from the right.
INSTANTIATE_TEST_SUITE_P(Languages, AnnouncementPageTest, testing::Values("en", "th", "ar", "ja"));

// A layout with every optional area: the default theme's files beside it, its own main layout.
class OptionalAreasTest : public MainPagesTest {
 protected:
  // Opens the window itself once the theme and the lists are ready, so the tests of this fixture
  // start with it on screen and do not call Open.
  void SetUp() override {
    MainPagesTest::SetUp();
    const fs::path theme = fs::path(testsupport::WorkDir()) / "resources" / "themes" / "pages_test";
    // Only the parent is made here; the recursive copy creates the theme's own folder.
    fs::create_directories(theme.parent_path());
    fs::copy(fs::path(CORVANTH_SOURCE_DIR) / "resources" / "themes" / "default", theme, fs::copy_options::recursive);
    // Overwriting lets this layout take the place of one that came with the default theme; without
    // the option an existing file would make the copy throw.
    fs::copy_file(fs::path(CORVANTH_SOURCE_DIR) / "tests" / "launcher_windows" / "pages_layout" / "skin.xml",
                  theme / "main" / "skin.xml", fs::copy_options::overwrite_existing);
    theme_ = L"themes\\pages_test";
    model_.posters = {{"../public/radio_normal.png", "Poster_A"}, {"../public/radio_selected.png", "Poster_B"},
                      {"../public/radio_normal.png", "Poster_C"}};
    model_.newsTabs = {{"News", {}}, {"Events", {{"Festival", "12-01", "The winter festival", "Event_1"}}}};
    // Six entries, "Entry 0" to "Entry 5", are more than a tab keeps, so the cut to the last four
    // can be seen.
    for (int i = 0; i < 6; ++i) {
      model_.newsTabs[0].items.push_back({"Entry " + std::to_string(i), "11-0" + std::to_string(i), "", "News_" + std::to_string(i)});
    }
    // Of the posters and entries, just Poster_B and News_5 have an address here, and those are the
    // ones the press tests use.
    model_.namedLinks = {{"Poster_B", "https://127.0.0.1:9/b"}, {"News_5", "https://127.0.0.1:9/news5"}};
    modelHooks_.readResourceFile = nullptr;  // the lists stay as set
    model_.SetHooks(modelHooks_);
    Open("en");
  }
  template <class T>
  T* Named(const wchar_t* name) {
    return dynamic_cast<T*>(form_->ControlByName(name));
  }
  // Starts at -2, which no page index from 0 upwards can match, so a read that did not take place
  // cannot pass for a page.
  int32_t Shown() {
    int32_t index = -2;
    ui_.RunAndWait([&] { index = form_->Pages()->PosterIndex(); });
    return index;
  }
  // One carousel tick on the worker, then what it posted to the UI thread.
  void Tick() {
    // The timer's work is done in two steps on two threads; returning before the second would let
    // a test read the old page.
    worker_.RunAndWait([&] { form_->Pages()->OnPosterTimer(); });
    ui_.RunAndWait();
  }
  // Must run on the UI thread. The messages are pumped before it returns, so callers can check the
  // effect in the same lambda.
  void ClickAt(ui::Control* control) {
    // Where the control is on the window: its place less the scrolling of the lists it is in.
    const RECT r = control->GetPosition();
    const POINT scrolled = control->AncestorScrollOffset();
    // A control in a scrolled list keeps its unscrolled place. One laid out from 480 to 960 in a
    // list scrolled by 480 has its middle at 720 and is pressed at 720 - 480 = 240.
    const POINT middle = {(r.left + r.right) / 2 - scrolled.x, (r.top + r.bottom) / 2 - scrolled.y};
    platform::testing::Click(platform::testing::ScreenPoint(window_, middle));
    platform::testing::PumpMessages();
  }
};

TEST_F(OptionalAreasTest, TheCarouselShowsPagesWithDotsAndArrowsAndAUsersChoiceHoldsIt) {
  ui_.RunAndWait([&] {
    auto* dots = Named<ui::ListBox>(L"dot_list");
    auto* pages = Named<ui::ListBox>(L"scroll_pages");
    ASSERT_TRUE(dots && pages);
    EXPECT_EQ(dots->GetCount(), 3);
    EXPECT_EQ(pages->GetCount(), 3);
    EXPECT_FALSE(Named<ui::Control>(L"btn_scroll_left")->IsEnabled());
    EXPECT_TRUE(Named<ui::Control>(L"btn_scroll_right")->IsEnabled());
    auto* first = dynamic_cast<MainComponents::ScrollDot*>(dots->GetItemAt(0));
    ASSERT_TRUE(first && first->dot);
    EXPECT_FALSE(first->dot->IsEnabled()) << "the dot shown cannot be pressed";
  });
  EXPECT_EQ(Shown(), 0);
  Tick();
  EXPECT_EQ(Shown(), 1);
  Tick();
  EXPECT_EQ(Shown(), 2);
  // The index changes with the tick, but the list slides there over the following frames. Pages
  // are 480 wide, so page 2 ends at 960.
  Settle();
  ui_.RunAndWait([&] { EXPECT_EQ(Named<ui::ListBox>(L"scroll_pages")->GetScrollPos().x, 2 * 480) << "slid to the page"; });
  Tick();
  EXPECT_EQ(Shown(), 0) << "wraps round";

  // The user presses the third dot: it shows at once and four ticks pass without a change.
  ui_.RunAndWait([&] { ClickAt(Named<ui::ListBox>(L"dot_list")->GetItemAt(2)); });
  EXPECT_EQ(Shown(), 2);
  for (int tick = 0; tick < 4; ++tick) {
    Tick();
    EXPECT_EQ(Shown(), 2) << tick;
  }
  // The fifth tick is the first to move on after the press, from the last page 2 round to 0.
  Tick();
  EXPECT_EQ(Shown(), 0);

  // The left arrow steps back and holds; the right arrow on the last page does nothing.
  ui_.RunAndWait([&] { form_->Pages()->ShowPosterPage(2, false); });
  ui_.RunAndWait([&] { ClickAt(Named<ui::Control>(L"btn_scroll_right")); });
  // Unlike a tick, the right arrow does not wrap from the last page to the first.
  EXPECT_EQ(Shown(), 2);
  ui_.RunAndWait([&] { EXPECT_EQ(form_->Pages()->CarouselHold(), -1); });
  ui_.RunAndWait([&] { ClickAt(Named<ui::Control>(L"btn_scroll_left")); });
  EXPECT_EQ(Shown(), 1);
  ui_.RunAndWait([&] { EXPECT_EQ(form_->Pages()->CarouselHold(), 3); });
}

TEST_F(OptionalAreasTest, APressOnAPosterOpensItsLink) {
  ui_.RunAndWait([&] { form_->Pages()->ShowPosterPage(1, false); });
  // The slide has to end first, so that page 1 fills the visible part of the list when its image
  // is pressed.
  Settle();
  ui_.RunAndWait([&] {
    auto* page = dynamic_cast<MainComponents::ScrollPage*>(Named<ui::ListBox>(L"scroll_pages")->GetItemAt(1));
    ASSERT_TRUE(page && page->image);
    ClickAt(page->image);
  });
  EXPECT_EQ(Opened(L"https://127.0.0.1:9/b"), 1);
}

TEST_F(OptionalAreasTest, NewsTabsKeepTheLastFourEntriesAndSelectByTheirLabels) {
  ui_.RunAndWait([&] {
    auto* labels = Named<ui::ListBox>(L"tab_labels");
    auto* pages = Named<ui::TabBox>(L"tab_pages");
    ASSERT_TRUE(labels && pages);
    ASSERT_EQ(pages->GetCount(), 2);
    auto* news = dynamic_cast<MainComponents::TabPage*>(pages->GetItemAt(0));
    ASSERT_TRUE(news);
    // Of the entries 0 to 5 the first two are dropped, so item 0 is "Entry 2" and item 3 is "Entry
    // 5".
    ASSERT_EQ(news->GetCount(), 4);
    auto* firstKept = dynamic_cast<MainComponents::TabPage::NewsItem*>(news->GetItemAt(0));
    ASSERT_TRUE(firstKept && firstKept->content);
    EXPECT_EQ(firstKept->content->GetText(), L"Entry 2");
    EXPECT_EQ(pages->GetSelectedIndex(), 0);
    ClickAt(labels->GetItemAt(1));
    EXPECT_EQ(pages->GetSelectedIndex(), 1);
    auto* events = dynamic_cast<MainComponents::TabLabel*>(labels->GetItemAt(1));
    auto* newsLabel = dynamic_cast<MainComponents::TabLabel*>(labels->GetItemAt(0));
    ASSERT_TRUE(events && newsLabel && events->name && events->line && newsLabel->line);
    EXPECT_EQ(events->name->GetText(), L"Events");
    EXPECT_FALSE(events->name->IsEnabled()) << "the selected tab's name takes its disabled colour";
    EXPECT_TRUE(events->line->IsVisible());
    EXPECT_FALSE(newsLabel->line->IsVisible());
  });
}

TEST_F(OptionalAreasTest, APressOnANewsEntryOpensItsLink) {
  ui_.RunAndWait([&] {
    auto* news = dynamic_cast<MainComponents::TabPage*>(Named<ui::TabBox>(L"tab_pages")->GetItemAt(0));
    // Item 3 is the last one kept, "Entry 5", whose link name News_5 leads to the address expected
    // below.
    auto* last = dynamic_cast<MainComponents::TabPage::NewsItem*>(news->GetItemAt(3));
    ASSERT_TRUE(last && last->content);
    ClickAt(last->content);
  });
  EXPECT_EQ(Opened(L"https://127.0.0.1:9/news5"), 1);
}

}  // namespace
