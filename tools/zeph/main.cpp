// A stand-in for the game client "ZEPH.exe". It records its command line, its arguments and
// its working directory, opens a window marked with the game's window property, registers it
// with the launcher's main window (found by the launcher's property), asks the pre-download
// questions and pings, and records the answers that arrive at its window.
//
// The record is a JSON file: the file named by ZEPH_RECORD_FILE, else "zeph_record.json" in
// the working directory. It is written at the start and again at the end, each time in
// whole (through a temporary file), so a reader never sees half of it:
//   {"commandLine": "...", "arguments": [...], "workingDirectory": "<host path>",
//    "launcherFound": bool, "answers": [{"message": n, "wParam": n, "lParam": n}, ...],
//    "finished": bool}
// Exit code 0 when every question was answered, 1 without a launcher window, 2 when answers
// are missing after the waiting time.
#include <unistd.h>
#include <windows.h>

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "launcher/core/launcher_message.h"
#include "platform/entry/entry.h"
#include "platform/kernel/command_line.h"
#include "platform/kernel/text.h"

namespace {

constexpr const wchar_t* kWindowClass = L"ZephGameWindow";
constexpr const char* kRecordVariable = "ZEPH_RECORD_FILE";
constexpr const char* kDefaultRecordName = "zeph_record.json";
// How long the answers may take before the client gives up.
constexpr UINT kAnswerTimeoutMs = 30000;
constexpr UINT_PTR kGiveUpTimer = 1;

constexpr UINT kQuestions[] = {
    LauncherMessage::GameQueryPreDownload,
    LauncherMessage::GameQueryPreDownloadSize,
    LauncherMessage::GameQueryPreDownloadSpeed,
    LauncherMessage::GamePing,
};
constexpr size_t kQuestionCount = sizeof(kQuestions) / sizeof(kQuestions[0]);

struct Answer {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<Answer> g_answers;

bool IsAnswer(UINT message) {
  return message == LauncherMessage::PreDownloadCode || message == LauncherMessage::PreDownloadSize ||
         message == LauncherMessage::PreDownloadSpeed || message == LauncherMessage::GamePing;
}

LRESULT CALLBACK GameWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Answers arrive as sent messages, which GetMessageW handles without returning: the last
  // one, and the give-up timer, end the loop with a quit message.
  if (IsAnswer(message)) {
    g_answers.push_back({message, wParam, lParam});
    if (g_answers.size() == kQuestionCount) PostQuitMessage(0);
    return 0;
  }
  if (message == WM_TIMER && wParam == kGiveUpTimer) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::string WorkingDirectory() {
  std::vector<char> buffer(4096);
  return getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string();
}

std::string RecordPath() {
  const char* named = std::getenv(kRecordVariable);
  return named && named[0] ? std::string(named) : std::string(kDefaultRecordName);
}

void WriteRecord(const Json::Value& record) {
  const std::string path = RecordPath();
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << Json::writeString(Json::StreamWriterBuilder(), record);
    if (!out) return;
  }
  std::rename(temporary.c_str(), path.c_str());
}

// The launcher's main window: the top-level window whose launcher property holds its own
// handle. A walk over the windows ends early when the window it stands on is destroyed on the
// way (another process's pop-up closing), so a walk that finds nothing is made again.
HWND FindLauncherWindow() {
  for (int walk = 0; walk < 5; ++walk) {
    for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window; window = GetWindow(window, GW_HWNDNEXT)) {
      if (GetPropW(window, kLauncherWindowProperty) == window) return window;
    }
  }
  return nullptr;
}

HWND CreateGameWindow(HINSTANCE instance) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &GameWindowProcedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&windowClass)) return nullptr;
  HWND window = CreateWindowExW(0, kWindowClass, L"ZEPH", WS_OVERLAPPED, 0, 0, 640, 480, nullptr, nullptr,
                                instance, nullptr);
  if (window) SetPropW(window, kGameWindowProperty, window);
  return window;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  const std::wstring commandLine = platform::ProcessCommandLine();
  Json::Value record(Json::objectValue);
  record["commandLine"] = platform::Utf8FromWide(commandLine);
  record["arguments"] = Json::Value(Json::arrayValue);
  for (const std::wstring& argument : platform::SplitCommandLine(commandLine)) {
    record["arguments"].append(platform::Utf8FromWide(argument));
  }
  record["workingDirectory"] = WorkingDirectory();
  record["launcherFound"] = false;
  record["answers"] = Json::Value(Json::arrayValue);
  record["finished"] = false;
  WriteRecord(record);

  HWND window = CreateGameWindow(instance);
  HWND launcher = window ? FindLauncherWindow() : nullptr;
  if (!launcher) {
    record["finished"] = true;
    WriteRecord(record);
    return 1;
  }
  record["launcherFound"] = true;

  SendMessageW(launcher, LauncherMessage::GameRegisterWindow, 0, reinterpret_cast<LPARAM>(window));
  for (UINT question : kQuestions) SendMessageW(launcher, question, 0, 0);

  // The launcher answers from its worker thread, after the questions have returned.
  SetTimer(window, kGiveUpTimer, kAnswerTimeoutMs, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    DispatchMessageW(&message);
  }
  KillTimer(window, kGiveUpTimer);

  for (const Answer& answer : g_answers) {
    Json::Value entry(Json::objectValue);
    entry["message"] = answer.message;
    entry["wParam"] = static_cast<Json::UInt64>(answer.wParam);
    entry["lParam"] = static_cast<Json::Int64>(answer.lParam);
    record["answers"].append(entry);
  }
  record["finished"] = true;
  WriteRecord(record);
  DestroyWindow(window);
  return g_answers.size() >= kQuestionCount ? 0 : 2;
}
