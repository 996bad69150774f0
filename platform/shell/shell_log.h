// The session's shell log: what programs asked the shell to do (documents and URLs opened,
// later tray icons, balloons, sounds and window flashes), so that tests can read what a person
// would have seen. One file in the session folder, appended to by every process of the
// session; one line per request: its kind, then its fields, separated by tabs.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The kind of the records of ShellExecuteW; their fields are the window (its handle value in
// decimal), the verb, the file, the parameters, the folder and the show command (decimal).
inline constexpr const char* kShellExecuteKind = "execute";
// The kind of the records of SHChangeNotify; their fields are the event and the flags (decimal)
// and the two items (the text of a path item, else empty).
inline constexpr const char* kChangeNotifyKind = "change";
// The kind of the records of MessageBoxW; their fields are the owner (its handle value in
// decimal), the caption, the text, the buttons (their labels joined by blanks: "OK",
// "Yes No"), the icon ("error", "question", "warning",
// "information" or empty) and the button pressed (its ID, decimal).
inline constexpr const char* kMessageBoxKind = "messagebox";
// The kind of the records of Shell_NotifyIconW calls that took effect; their fields are the
// command ("add", "modify", "delete", "version"), the window and the icon id, then the icon as
// it stands after the call: its callback message, its icon handle (decimal), its tooltip, its
// version, then the balloon this call shows (its title, its text and its info flags; empty
// texts and 0 when the call shows none).
inline constexpr const char* kTrayIconKind = "trayicon";
// The kind of the records of FlashWindowEx; their fields are the window, the flags, the count
// and the timeout (decimal).
inline constexpr const char* kFlashWindowKind = "flash";
// The kind of the records of PlaySoundW; their fields are the sound (a file path) and the flags
// (decimal).
inline constexpr const char* kPlaySoundKind = "sound";

struct ShellLogRecord {
  // What kind of request it was ("execute" for ShellExecuteW).
  std::string kind;
  // The request's arguments in the order of the call.
  std::vector<std::wstring> fields;
};

// Appends the record as one line (a single write, so lines of several processes never mix).
void AppendShellLog(const ShellLogRecord& record);

// Every record of the session so far, oldest first.
std::vector<ShellLogRecord> ReadShellLog();

}  // namespace platform
