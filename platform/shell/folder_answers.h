// The simulated user's answers to the shell's folder browser: a queue in the session folder,
// so that a test answers a browser that another process of the session shows. The test appends
// (platform/testing/folder_picker.h); an open browser takes the oldest answer.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The kinds of the shell log's folder-browser records. An "opened" record's fields are the
// owner (its handle value in decimal), the title and the flags (decimal); a "closed" record's
// fields are the owner, the answer ("folder", "unreadable", "cancel" or "quit", a WM_QUIT that
// ended the browser) and the folder (empty but for "folder").
inline constexpr const char* kFolderPickerOpenedKind = "folderpicker-opened";
inline constexpr const char* kFolderPickerClosedKind = "folderpicker-closed";

inline constexpr const wchar_t* kFolderAnswer = L"folder";
inline constexpr const wchar_t* kUnreadableAnswer = L"unreadable";
inline constexpr const wchar_t* kCancelAnswer = L"cancel";
inline constexpr const wchar_t* kQuitAnswer = L"quit";

struct FolderAnswer {
  std::wstring kind;  // kFolderAnswer, kUnreadableAnswer or kCancelAnswer
  std::wstring folder;
};

// Appends an answer to the queue.
void QueueFolderAnswer(const FolderAnswer& answer);
// Takes the oldest answer off the queue; nullopt when there is none.
std::optional<FolderAnswer> TakeFolderAnswer();
// Empties the queue.
void ClearFolderAnswers();

}  // namespace platform
