/*
 * Queues the simulated user's answers for folder pickers and rebuilds the history of shown pickers
 * from the shell log. Each valid opened record adds an entry, and a later closed record completes
 * one, so the log has to be read in the order it was written.
 */
#include "platform/testing/folder_picker.h"

#include <cstdint>
#include <string>

#include "platform/shell/folder_answers.h"
#include "platform/shell/folder_dialog.h"
#include "platform/shell/shell_log.h"

namespace platform::testing {
namespace {

constexpr size_t kOpenedFields = 3;
constexpr size_t kClosedFields = 3;

HWND WindowFromField(const std::wstring& field) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(field)));
}

}  // namespace

void ChooseFolderInPicker(const std::wstring& folder) { QueueFolderAnswer({kFolderAnswer, folder}); }

void ChooseUnreadableItemInPicker() { QueueFolderAnswer({kUnreadableAnswer, L""}); }

void CancelFolderPicker() { QueueFolderAnswer({kCancelAnswer, L""}); }

void ClearFolderPickerAnswers() { ClearFolderAnswers(); }

void ShowFolderDialogs(bool show) { shell::SetFolderDialogWanted(show); }

std::vector<FolderPickerShown> FolderPickersShown() {
  std::vector<FolderPickerShown> pickers;
  for (const ShellLogRecord& record : ReadShellLog()) {
    if (record.kind == kFolderPickerOpenedKind && record.fields.size() == kOpenedFields) {
      FolderPickerShown picker;
      picker.owner = WindowFromField(record.fields[0]);
      picker.title = record.fields[1];
      picker.flags = static_cast<unsigned>(std::stoul(record.fields[2]));
      pickers.push_back(picker);
      continue;
    }
    // The field count is checked before any indexing, so a record of another shape is skipped.
    if (record.kind != kFolderPickerClosedKind || record.fields.size() != kClosedFields) continue;
    const HWND owner = WindowFromField(record.fields[0]);
    for (FolderPickerShown& picker : pickers) {
      // The oldest open entry of the owner takes the end: with two opened by one window, the first
      // close completes the first entry and the second close the next.
      if (picker.closed || picker.owner != owner) continue;
      picker.closed = true;
      picker.answer = record.fields[1];
      picker.folder = record.fields[2];
      break;
    }
  }
  return pickers;
}

}  // namespace platform::testing
