// The analytics events built from a fixed launcher state, compared with their golden texts;
// the attribution query as the endpoint receives it; the hand-over (at once, or queued until
// the game state is current, one per tick); the public address.
#include <gtest/gtest.h>
#include <json/json.h>
#include <windows.h>

#include <chrono>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "base/device_id.h"
#include "base/json_file.h"
#include "base/machine_registry.h"
#include "base/module_path.h"
#include "base/text_encoding.h"
#include "launcher/core/analytics_events.h"
#include "launcher/core/download_hooks.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/core/public_address.h"
#include "launcher/download/download_manager.h"
#include "launcher/update/state.h"
#include "platform/testing/clock.h"
#include "platform/testing/files.h"
#include "platform/testing/locale.h"
#include "tests/support/analytics_sink.h"
#include "tests/support/recording_state.h"
#include "tests/support/registered_thread.h"

namespace {

using testsupport::AnalyticsSink;
using testsupport::QueryParameters;
using testsupport::RegisteredThread;

constexpr const wchar_t* kCryptographyKey = L"SOFTWARE\\Microsoft\\Cryptography\\";
// Planted as MachineGuid in the registry. The golden texts of the event bodies spell it out as
// "machine_guid" and "idfa", so a change here has to be made there too.
constexpr const char* kGuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
// A processor name with blanks and characters that mean something in a URL.
constexpr const char* kCpu = "Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz";
constexpr uint64_t kGibibyte = uint64_t{1} << 30;
constexpr int64_t kMebibyte = int64_t{1} << 20;

// The date and time of an event replaced by "DATE" and "TIME", after checking their form and
// that both come from one clock reading.
std::string Masked(const std::string& body) {
  Json::Value event;
  std::string error;
  // The returned text matches no golden text, so the comparison fails and shows the body.
  if (!ParseJson(body, event, error)) return "not JSON: " + body;
  const std::string date = event["event_date"].asString();
  const std::string time = event["event_time"].asString();
  EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{4}-\d{2}-\d{2})"))) << date;
  EXPECT_TRUE(std::regex_match(time, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})"))) << time;
  // The time has to begin with the very date of the event, which fails if the two were read on
  // either side of midnight.
  EXPECT_EQ(time.substr(0, date.size()), date);
  std::string masked = body;
  // The time contains the date, so it is replaced first. After that the date's text is left only
  // in "event_date", whatever the order of the keys.
  masked.replace(masked.find(time), time.size(), "TIME");
  masked.replace(masked.find(date), date.size(), "DATE");
  return masked;
}

// The golden text with the values that belong to the machine filled in.
std::string Golden(std::string text) {
  auto fill = [&](const std::string& name, const std::string& value) {
    // The search goes on behind the inserted value, so a value that contained the placeholder
    // itself could not make the loop endless.
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
      text.replace(at, name.size(), value);
    }
  };
  // The golden texts put @PC_ID@ between quotes but leave @LAUNCHER_FOLDER@ bare, because the JSON
  // text filled in for the folder brings its own quotes.
  fill("@PC_ID@", GetDeviceId());
  // As JSON writes it: a string with its separators escaped.
  fill("@LAUNCHER_FOLDER@", CompactJsonText(Json::Value(MultiByteFromWide(zbase::GetModuleDirectory(), kUtf8CodePage))));
  return text;
}

// A launcher with everything the events read fixed: settings, versions, the install options,
// the public address, the machine's registry values, its locale and its free disk space, the
// UI's language and the download statistics.
class AnalyticsTest : public testing::Test {
 protected:
  AnalyticsTest() {
    SetMachineRegistryString(kCryptographyKey, L"", L"MachineGuid", WideFromMultiByte(kGuid, kUtf8CodePage));
    SetMachineRegistryString(kProcessorKey, L"", L"ProcessorNameString", WideFromMultiByte(kCpu, kUtf8CodePage));
    // 100 GiB in total and 3 GiB free on C, the drive of the game path below; the step event
    // reports the free part as "3.000".
    platform::testing::SetDiskSpace(L'C', 100 * kGibibyte, 3 * kGibibyte);
    data_.install_package_type = "full";
    // "gid.txt" as read: its line feed included.
    data_.gid = "vn_store\n";
    data_.ChangeSettings([](EnvConfig& settings) {
      settings.languageCode = "vi";
      settings.gamePath = L"C:\\Trò chơi\\Corvanth";
      settings.downloadSpeed = 2048;
    });
    // The local version is one step behind the remote one, so a golden text shows which of the two
    // a field was taken from.
    data_.ChangeVersions([](VersionStrings& versions) {
      versions.localGameVersion = "10077_5_13";
      versions.remoteGameVersion = "10077_5_14";
      versions.downloadGameVersion = "10077_5_14";
    });
    data_.SetPublicIp("203.0.113.7");
    ModelHooks hooks;
    // Differs from the "vi" of the settings on purpose: "system_language" must show this one and
    // "language" the other.
    hooks.uiLanguage = [] { return std::wstring(L"th"); };
    InstallDownloadHooks(data_, hooks);
    data_.SetHooks(hooks);
    RecordSpeeds();
  }

  // Highest 2 MiB/s; lowest, once more than 30 samples were in, 33/32 MiB/s.
  static void RecordSpeeds() {
    platform::testing::ManualClock clock;
    // The 32 samples add up to 2 + 30 + 1 = 33 MiB, a mean of 1.03125, which the golden texts show
    // as "1.031". Adding or dropping a sample changes that figure.
    DownloadManager& manager = DownloadManager::Instance();
    manager.Pump();
    manager.AddSpeedSample(2 * kMebibyte);
    for (int i = 0; i < 30; ++i) manager.AddSpeedSample(kMebibyte);
    clock.Advance(std::chrono::seconds(1));
    manager.Pump();
    manager.AddSpeedSample(kMebibyte);
  }

  // The locale and the sink are declared before data_, so they are in place when the launcher data
  // is built and still exist when it is destroyed.
  platform::testing::ScopedUserLocale locale_{"vi_VN.UTF-8"};
  AnalyticsSink analytics_;
  LauncherData data_;
};

// The action is lowered to "install" while the UI type keeps its capitals.
TEST_F(AnalyticsTest, UiClickBody) {
  EXPECT_EQ(Masked(UiClickEvent{"INSTALL", "Click_Button"}.Body(data_)), Golden(R"({"action":"install",)"
            R"("event_date":"DATE","event_time":"TIME","game_id":"10043","install_package_type":"full",)"
            R"("log_type":"qgrolepcstarteruiclick","pc_id":"@PC_ID@","uitype":"Click_Button"})"));
}

// Action "15" carries the time, size and speed passed in as well as the highest and lowest speeds
// of the download manager.
TEST_F(AnalyticsTest, LauncherDetailBodyCarriesTheFiguresOnlyForMeasuredActions) {
  EXPECT_EQ(Masked(LauncherDetailEvent{"15", "1.500", "2.250", "42"}.Body(data_)), Golden(
      R"({"action_id":"15","channel":"vn_store\n","country":"VN","cpu":"Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz",)"
      R"("download_game_version":"10077_5_14","download_time":"42","event_date":"DATE","event_time":"TIME",)"
      R"("game_id":"10043","game_version":"10077_5_13","highest_speed":"2.000",)"
      R"("idfa":"0f8fad5b-d9cb-469f-a165-70867728950e","install_package_type":"full","ip":"203.0.113.7",)"
      R"("language":"vi","log_type":"qgrolepclauncherdetail","lowest_speed":"1.031","lowest_speed_location":"",)"
      R"("machine_guid":"0f8fad5b-d9cb-469f-a165-70867728950e","pkg":"com.zephstudio.corvanth.pc.vn",)"
      R"("size":"2.250","speed":"1.500","system_type":"win","system_ver":"10.0.19045"})"));

  // The same text without the download time, the size and the four speed fields; "@ID@" is filled
  // in for each action below.
  const std::string unmeasured = Golden(
      R"({"action_id":"@ID@","channel":"vn_store\n","country":"VN","cpu":"Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz",)"
      R"("download_game_version":"10077_5_14","event_date":"DATE","event_time":"TIME",)"
      R"("game_id":"10043","game_version":"10077_5_13",)"
      R"("idfa":"0f8fad5b-d9cb-469f-a165-70867728950e","install_package_type":"full","ip":"203.0.113.7",)"
      R"("language":"vi","log_type":"qgrolepclauncherdetail",)"
      R"("machine_guid":"0f8fad5b-d9cb-469f-a165-70867728950e","pkg":"com.zephstudio.corvanth.pc.vn",)"
      R"("system_type":"win","system_ver":"10.0.19045"})");
  // "150" and "1" overlap with "15", so a comparison by prefix instead of the whole id would be
  // caught. The figures are passed here too and must still be missing from the body.
  for (const std::string id : {"16", "150", "1"}) {
    EXPECT_EQ(Masked(LauncherDetailEvent{id, "1.500", "2.250", "42"}.Body(data_)),
              std::regex_replace(unmeasured, std::regex("@ID@"), id));
  }
}

TEST_F(AnalyticsTest, LauncherDetailLeavesTheCountryOutWhenTheSystemCannotTell) {
  // Takes the place of the fixture's locale until the test ends. The key has to be absent, not
  // present with an empty value.
  platform::testing::ScopedUserLocale unknown("xx_XX.UTF-8");
  Json::Value event;
  std::string error;
  ASSERT_TRUE(ParseJson(LauncherDetailEvent{"13", "0", "0", "0"}.Body(data_), event, error));
  EXPECT_FALSE(event.isMember("country"));
}

TEST_F(AnalyticsTest, LauncherStepBodyWithTextOutsideAsciiAsUtf8) {
  EXPECT_EQ(Masked(LauncherStepEvent{"Trò chơi đã cài", "DONE", "0.500", "1.250", "Install", true}.Body(data_)),
            Golden(R"({"action_type":"done","download_game_version":"10077_5_14",)"
                   R"("event_date":"DATE","event_time":"TIME","game_id":"10043","game_version":"10077_5_13",)"
                   R"("highest_speed":"2.000","install_game_path":"C:\\Trò chơi\\Corvanth",)"
                   R"("install_launcher_path":@LAUNCHER_FOLDER@,"install_package_type":"full","ip":"203.0.113.7",)"
                   R"("language":"vi","left_capacity":"3.000","limit_speed":"2048","log_type":"qgrolepclauncher",)"
                   R"("lowest_speed":"1.031","lowest_speed_location":"",)"
                   R"("machine_guid":"0f8fad5b-d9cb-469f-a165-70867728950e","pc_id":"@PC_ID@",)"
                   R"("print_info":"Trò chơi đã cài","size":"1.250","speed":"0.500","step":"install",)"
                   R"("system":"Windows 10 Pro","system_language":"th"})"));
}

TEST_F(AnalyticsTest, PreInstallStepTellsWhetherThePreDownloadCanBePlayed) {
  // Holds the mutex whose existence stands for a running game. It lives outside the loop so that
  // it can stay open from one case to the next.
  HANDLE runningGame = nullptr;
  struct Case {
    const char* name;
    const char* preDownloadVersion;
    const char* printInfo;
    bool gameRuns;
    const char* ifInstallPlay;
    const char* printed;
  } cases[] = {
      {"no pre-download", "", "rungame", false, "-1", ""},
      {"newer, the game is started", "10078_0_1", "rungame", false, "1", ""},
      {"newer, the game runs", "10078_0_1", "note", true, "1", "note"},
      {"newer, no game", "10078_0_1", "note", false, "0", "note"},
      {"not newer", "10077_5_13", "rungame", true, "-1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data_.ChangeVersions([&](VersionStrings& versions) {
      versions.preDownloadVersion = c.preDownloadVersion;
      versions.remoteGameVersion = c.preDownloadVersion;
    });
    // Brings the mutex in line with the case: it is created for the third, closed for the fourth
    // and created again for the fifth.
    if (c.gameRuns && !runningGame) runningGame = CreateMutexW(nullptr, FALSE, kGameInstanceMutex);
    if (!c.gameRuns && runningGame) {
      CloseHandle(runningGame);
      runningGame = nullptr;
    }
    Json::Value event;
    std::string error;
    ASSERT_TRUE(ParseJson(LauncherStepEvent{c.printInfo, "", "", "", "PRE_INSTALL", false}.Body(data_), event, error));
    EXPECT_EQ(event["step"], "pre_install");
    EXPECT_EQ(event["if_install_play"], c.ifInstallPlay);
    EXPECT_EQ(event["print_info"], c.printed);
  }
  if (runningGame) CloseHandle(runningGame);

  // Any special treatment belongs to the pre-install step: with "install" the field is missing and
  // "rungame" is printed like other text.
  Json::Value other;
  std::string error;
  ASSERT_TRUE(ParseJson(LauncherStepEvent{"rungame", "", "", "", "install", false}.Body(data_), other, error));
  EXPECT_FALSE(other.isMember("if_install_play"));
  EXPECT_EQ(other["print_info"], "rungame");
}

TEST_F(AnalyticsTest, SettingsBodyNamesOnlyWhatChanged) {
  // An empty string leaves its key out, here "if_autostart", but a speed limit of 0 is still
  // written. The second event swaps the roles of both pairs.
  EXPECT_EQ(Masked(SettingsEvent{"", "1", 2048, 0}.Body(data_)),
            Golden(R"({"close_set":"1","event_date":"DATE","event_time":"TIME","game_id":"10043",)"
                   R"("install_package_type":"full","install_speed_limit":"2048","language":"vi",)"
                   R"("log_type":"qgrolepcstartersetting","machine_guid":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
                   R"("pc_id":"@PC_ID@","pre_install_speed_limit":"0"})"));
  EXPECT_EQ(Masked(SettingsEvent{"0", "", 0, 4096}.Body(data_)),
            Golden(R"({"event_date":"DATE","event_time":"TIME","game_id":"10043","if_autostart":"0",)"
                   R"("install_package_type":"full","install_speed_limit":"0","language":"vi",)"
                   R"("log_type":"qgrolepcstartersetting","machine_guid":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
                   R"("pc_id":"@PC_ID@","pre_install_speed_limit":"4096"})"));
}

TEST_F(AnalyticsTest, AttributionArrivesWithEveryValueIntact) {
  // A raw address text as an echo may give it: its "%" and ":" must not reach the URL as such.
  data_.SetPublicIp("fe80::1%eth0");
  RegisteredThread worker(kMiscThreadId, zbase::MessageLoop::kDefault);
  // The clock is read on both sides of the reports, so "created_at" can be checked as a range. It
  // counts whole seconds, hence the inclusive bounds.
  const int64_t before = std::time(nullptr);
  data_.ReportAttribution("download_game_finish", "1.500", "2.250", "42");
  data_.ReportAttribution("apply_update_game_success", "1.500", "2.250", "42");
  // Lets the worker carry out the reports before the server is asked what it received.
  worker.RunAndWait();
  const int64_t after = std::time(nullptr);

  const std::vector<testsupport::HttpRequest> requests = analytics_.server.RequestsFor(AnalyticsSink::kAttributionPath);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  // The raw query is checked for its beginning, since the decoded parameters no longer show how
  // they were joined.
  EXPECT_EQ(requests[0].query.rfind("activity_kind=pc_starter&", 0), 0u);
  EXPECT_NE(requests[0].query.find("&store=pc&"), std::string::npos);
  std::vector<QueryParameters> queries = analytics_.Attributions();
  for (QueryParameters& query : queries) {
    // Guards the access to the ninth parameter, which would otherwise run past the end of a short
    // query.
    ASSERT_GT(query.size(), 8u);
    ASSERT_EQ(query[8].first, "created_at");
    const int64_t createdAt = std::stoll(query[8].second);
    EXPECT_GE(createdAt, before);
    EXPECT_LE(createdAt, after);
    // A fixed text in place of the checked time lets the whole list be compared at once.
    query[8].second = "NOW";
  }
  const std::string pkg = "com.zephstudio.corvanth.pc.vn";
  // The parameters both events share, in the order in which they must arrive. The line feed of the
  // gid and the "%" of the address are expected back unchanged after decoding.
  const QueryParameters head = {
      {"activity_kind", "pc_starter"}, {"install_package_type", "full"}, {"uuid", kGuid}, {"gid", "vn_store\n"},
      {"app_version", "10077_5_13"}, {"app_id", pkg}, {"app_name", pkg}, {"package_name", pkg},
      {"created_at", "NOW"}, {"store", "pc"}, {"game_id", "_QZT_GAME_VN"}, {"ip_address", "fe80::1%eth0"},
      {"language", "vi"}, {"os_version", "10.0.19045"}};
  QueryParameters finished = head;
  finished.insert(finished.end(), {{"event_name", "download_game_finish"}, {"event_value1", "1.500"},
                                   {"event_value2", "2.250"}, {"event_value3", "42"}, {"cpu_type", kCpu}});
  // The second report was given the same three figures, yet its query must not contain any
  // "event_value".
  QueryParameters applied = head;
  applied.insert(applied.end(), {{"event_name", "apply_update_game_success"}, {"cpu_type", kCpu}});
  EXPECT_EQ(queries, (std::vector<QueryParameters>{finished, applied}));
}

TEST_F(AnalyticsTest, QueuedEventsLeaveOnlyOnceTheGameStateIsCurrentOnePerTick) {
  RegisteredThread worker(kMiscThreadId, zbase::MessageLoop::kDefault);
  testsupport::StateJournal journal;
  // Runs one download tick on the worker and returns when it is done, so the caller can look at
  // the sink after each tick.
  auto tick = [&] { worker.RunAndWait([&] { RunDownloadTick(data_); }); };
  auto logTypes = [&] {
    std::vector<std::string> types;
    for (const Json::Value& event : analytics_.TrackedEvents()) types.push_back(event["log_type"].asString());
    return types;
  };

  // The first three reports are queued and the detail event is not, so it arrives first although
  // it is reported last.
  data_.ReportUiClick("click_button", "play");
  data_.ReportSettings("1", "", 0, 0);
  data_.ReportLauncherStep("", "", "", "", "play", false);
  data_.ReportLauncherDetail("18", "", "", "");  // at once
  // Neither a launcher without a state nor one in the version check may release the queue; both
  // are tried before the sink is read.
  tick();
  worker.RunAndWait([&] { data_.ChangeState(testsupport::MakeState(journal, "check", kCheckVersionStateId)); });
  tick();
  EXPECT_EQ(logTypes(), std::vector<std::string>{kLauncherDetailLogType});

  worker.RunAndWait([&] { data_.ChangeState(testsupport::MakeState(journal, "game", kEnterGameStateId)); });
  std::vector<std::vector<std::string>> afterEachTick;
  // Three events wait but four ticks run: the last one shows that an emptied queue sends nothing
  // again.
  for (int i = 0; i < 4; ++i) {
    tick();
    afterEachTick.push_back(logTypes());
  }
  // The sink returns everything received so far, so each row repeats the one before it and adds at
  // most one event, in the order of the reports.
  const std::vector<std::vector<std::string>> expected = {
      {kLauncherDetailLogType, kUiClickLogType},
      {kLauncherDetailLogType, kUiClickLogType, kSettingsLogType},
      {kLauncherDetailLogType, kUiClickLogType, kSettingsLogType, kLauncherStepLogType},
      {kLauncherDetailLogType, kUiClickLogType, kSettingsLogType, kLauncherStepLogType},
  };
  EXPECT_EQ(afterEachTick, expected);
  // The state was made with the local journal, while data_ belongs to the fixture and outlives
  // this function, so the state is removed before the journal goes.
  worker.RunAndWait([&] { data_.ChangeState(nullptr); });
}

TEST_F(AnalyticsTest, PublicAddressIsTheAnswerWithoutBlanksElseTheLocalOne) {
  RegisteredThread worker(kMiscThreadId, zbase::MessageLoop::kDefault);
  struct Case {
    const char* name;
    int32_t code;
    const char* answer;
    std::string stored;
  } cases[] = {
      {"answer", 0, " 198.51.100.4\r\n", "198.51.100.4"},
      {"blanks only", 0, " \t\n", GetLocalIpv4()},
      {"failed request", -2, "198.51.100.4", GetLocalIpv4()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = c.answer;
    // The answer is passed as pointer and length; the string behind it lives until RunAndWait
    // returns.
    worker.RunAndWait([&] { AcceptPublicIpAnswer(data_, c.code, answer.c_str(), static_cast<int32_t>(answer.size())); });
    EXPECT_EQ(data_.PublicIp(), c.stored);
  }
  // One more round on the worker before the sink is read, for work that the answers may have
  // queued there.
  worker.RunAndWait();

  // Each answer reports the launcher's opening, with the address it stored.
  const std::vector<Json::Value> details = analytics_.TrackedEvents();
  // The counts must agree before the loop uses one index for both the events and the cases.
  ASSERT_EQ(details.size(), std::size(cases));
  for (size_t i = 0; i < details.size(); ++i) {
    EXPECT_EQ(details[i]["action_id"], "13");
    EXPECT_EQ(details[i]["ip"], cases[i].stored);
  }
  const std::vector<QueryParameters> attributions = analytics_.Attributions();
  ASSERT_EQ(attributions.size(), std::size(cases));
  for (const QueryParameters& query : attributions) {
    // Fourteen shared parameters, indices 0 to 13, come before the event's name, which puts it at
    // index 14.
    EXPECT_EQ(query[14], (std::pair<std::string, std::string>{"event_name", "click_launch_start_open"}));
  }
  // With an empty local address the two fallback cases would also pass if nothing had been stored.
  EXPECT_FALSE(GetLocalIpv4().empty());
}

}  // namespace
