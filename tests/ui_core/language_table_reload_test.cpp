// The worker reads interface texts while the UI thread reloads the table after a language
// switch. Run under the thread sanitizer (BUILD_DIR=build-tsan scripts/build -DSANITIZE=thread).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "ui/core/language_table.h"

namespace {

using ui::LanguageTable;

constexpr const char* kEnglish = "STRING_A = English A\nSTRING_B = English B\n";
constexpr const char* kFrench = "STRING_A = Fran\xC3\xA7" "ais A\nSTRING_B = Fran\xC3\xA7" "ais B\n";
constexpr int kReloads = 2000;

TEST(LanguageTableReload, AWorkerReadsWholeLanguagesWhileTheUiThreadReloads) {
  LanguageTable& table = LanguageTable::Instance();
  table.LoadMemory(kEnglish);

  std::atomic<bool> reloadsDone{false};
  std::atomic<int> reads{0};
  std::atomic<int> mixed{0};
  std::atomic<int> empty{0};
  std::thread worker([&] {
    // Reads until the reloads are over, and at least once after that.
    for (bool last = false; !last;) {
      last = reloadsDone.load();
      const auto snapshot = table.Snapshot();
      const std::wstring a = snapshot->Text(L"STRING_A");
      const std::wstring b = snapshot->Text(L"STRING_B");
      if (a.substr(0, a.size() - 1) != b.substr(0, b.size() - 1)) ++mixed;
      if (table.Text(L"STRING_A").empty() || table.TextUtf8("STRING_B").empty()) ++empty;
      ++reads;
    }
  });
  for (int i = 0; i < kReloads; ++i) {
    table.LoadMemory(i % 2 == 0 ? kFrench : kEnglish);
    table.SetOverride(L"STRING_A", i % 2 == 0 ? L"Fran\x00E7" L"ais A" : L"English A");
  }
  reloadsDone = true;
  worker.join();

  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(mixed.load(), 0) << "a snapshot holds one language";
  EXPECT_EQ(empty.load(), 0) << "a reader never sees the table between two languages";
  EXPECT_EQ(table.Text(L"STRING_A"), L"English A");
}

}  // namespace
