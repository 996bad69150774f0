/*
 * Checks which resource archive the model opens, and in what order and on which threads it reloads
 * the UI. The hooks replace the UI framework and write an entry each time the model opens, closes,
 * reloads or reads something, so a test compares one journal with the expected sequence. Entries
 * come from the test, UI and worker threads, hence the lock. A reload asked for on the worker runs
 * on the UI thread, and its continuation then runs on the worker again.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_fonts.h"
#include "launcher/core/launcher_message.h"
#include "tests/launcher_core/message_windows.h"
#include "tests/support/file_bytes.h"
#include "tests/support/registered_thread.h"

namespace {

using launchertest::MessageWindows;
using testsupport::RegisteredThread;

// A model whose UI framework is a journal, with the UI thread and the worker registered.
class UiResourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    ModelHooks hooks;
    hooks.closeResourceZip = [this] { Note("close"); };
    hooks.openResourceZipFile = [this](const std::wstring& path) {
      // The backslashes are turned only to read the file on the host; the journal keeps the path
      // as the model passed it.
      std::string hostPath = MultiByteFromWide(path, kUtf8CodePage);
      std::replace(hostPath.begin(), hostPath.end(), '\\', '/');
      Note("file " + MultiByteFromWide(path, kUtf8CodePage) + " " + testsupport::FileBytes(hostPath));
      return true;
    };
    // The first four bytes are enough to recognise a zip by its signature, and a shorter block is
    // not read past its end.
    hooks.openResourceZipMemory = [this](const void* data, size_t size) {
      // The program carries the resource archive, a zip.
      const std::string head(static_cast<const char*>(data), std::min<size_t>(size, 4));
      Note(std::string("memory ") + (head == "PK\x03\x04" ? "zip" : "other"));
      return true;
    };
    hooks.reloadUiResources = [this] { Note("reload"); };
    // Returns what setUiLanguage stored last, so the model can tell a real switch from a repeated
    // one.
    hooks.uiLanguage = [this] { return uiLanguage_; };
    hooks.setUiLanguage = [this](const std::wstring& code) {
      uiLanguage_ = code;
      Note("language " + MultiByteFromWide(code, kUtf8CodePage));
    };
    // Answers for whatever name is asked with an empty but valid theme. One "theme" entry
    // therefore stands for one file read.
    hooks.readResourceFile = [this](const std::wstring&, std::string& content) {
      Note("theme");
      content = "{}";
      return true;
    };
    model_.SetHooks(hooks);
  }
  void TearDown() override {
    ui_.RunAndWait([this] {
      // Tests that never call CreateMainWindow leave the handle null.
      if (mainWindow_) DestroyWindow(mainWindow_);
    });
  }

  void CreateMainWindow() {
    ui_.RunAndWait([this] {
      mainWindow_ = windows_.Create();
      model_.SetMainWindow(mainWindow_);
    });
  }

  void Note(std::string entry) {
    std::lock_guard<std::mutex> guard(lock_);
    journal_.push_back(std::move(entry));
  }
  std::vector<std::string> Journal() {
    std::lock_guard<std::mutex> guard(lock_);
    return journal_;
  }

  MessageWindows windows_;
  LauncherData model_;
  RegisteredThread ui_{kMainThreadId, zbase::MessageLoop::kUI};
  RegisteredThread worker_{kMiscThreadId, zbase::MessageLoop::kDefault};
  HWND mainWindow_ = nullptr;
  std::wstring uiLanguage_ = L"en";
  std::mutex lock_;
  std::vector<std::string> journal_;
};

TEST_F(UiResourcesTest, AnOutsideArchiveIsOpenedFromItsCopyElseTheProgramsOwn) {
  struct Case {
    bool outsideArchive;
    bool updateFolder;
    std::vector<std::string> opened;
  } cases[] = {
      {true, true, {"close", "file .\\update\\tmp_resources.zip outside"}},
      // The copy cannot be made before the first check has made "update".
      {true, false, {"close", "memory zip"}},
      {false, true, {"close", "memory zip"}},
  };
  for (const Case& c : cases) {
    // The cases share one working directory, so each starts without the archive and folder of the
    // one before.
    std::filesystem::remove_all("update");
    std::filesystem::remove("resources.zip");
    if (c.outsideArchive) testsupport::WriteFileBytes("resources.zip", "outside");
    if (c.updateFolder) std::filesystem::create_directory("update");
    journal_.clear();
    model_.OpenResourceZip();
    // The word "outside" at the end of the file entry is the content read from the copy, which
    // shows that the bytes arrived there.
    EXPECT_EQ(Journal(), c.opened) << c.outsideArchive << c.updateFolder;
    EXPECT_EQ(testsupport::FileBytes("resources.zip"), c.outsideArchive ? "outside" : "")
        << "the outside archive stays where it is, free to be replaced";
  }
}

TEST_F(UiResourcesTest, AReloadRunsOnTheUiThreadAndThenHandsTheMachineBackToTheWorker) {
  CreateMainWindow();
  // A value other than 0, so that the reset by the reload can be seen.
  model_.resourcesChanged = -1;
  DWORD continuationThread = 0;
  worker_.RunAndWait([&] {
    model_.ReloadUiResources([&] {
      continuationThread = GetCurrentThreadId();
      Note("continue");
    });
  });
  // The worker has only asked for the reload so far. Waiting for the UI thread and then for the
  // worker follows the work in the order it moves, so the journal is complete below.
  ui_.RunAndWait();
  worker_.RunAndWait();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"close", "memory zip", "reload", "theme",
                                                 "continue"}));
  EXPECT_EQ(continuationThread, worker_.thread_id());
  EXPECT_EQ(model_.resourcesChanged, 0);
  // Gives the UI thread another turn, so that the message to the main window is handled before it
  // is counted.
  ui_.RunAndWait();
  ASSERT_EQ(windows_.received().size(), 1u);
  EXPECT_EQ(windows_.received()[0].message, LauncherMessage::ThemeReloaded);
}

TEST_F(UiResourcesTest, ALanguageSwitchReloadsOnlyForAnotherLanguage) {
  CreateMainWindow();
  // The fixture starts with "en", so this is no change and must leave the journal empty.
  ui_.RunAndWait([&] { model_.ApplyLanguageChange(L"en"); });
  EXPECT_TRUE(Journal().empty());

  // Emptied first, so that a family found afterwards must come from the switch.
  LauncherUiFontFamilies = UiFontFamilies();
  ui_.RunAndWait([&] { model_.ApplyLanguageChange(L"vi"); });
  ui_.RunAndWait();
  // Neither "close" nor an opening appears: a language switch keeps the open archive.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"language vi", "reload", "theme"}));
  EXPECT_FALSE(LauncherUiFontFamilies.buttonFontFamily.empty()) << "the buttons' families are set again";
  // A single message in all, so the call with the unchanged language sent none.
  ASSERT_EQ(windows_.received().size(), 1u);
  EXPECT_EQ(windows_.received()[0].message, LauncherMessage::ThemeReloaded);
}

}  // namespace
