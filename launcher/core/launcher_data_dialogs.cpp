// The boxes any thread may ask for, the disk-space questions and the texts the model composes.
#include <utility>

#include "base/disk_space.h"
#include "base/format.h"
#include "base/module_path.h"
#include "base/thread_registry.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/text_keys.h"

namespace {

// The room needed as the questions show it.
constexpr const wchar_t* kNeedTextFormat = L"%5.2fG";
// Used for the wording only: the check itself compares with kDiskSpaceNeeded, so a change to one
// needs the same change to the other. The format pads to five characters, so 4.0 becomes " 4.00G"
// with a leading blank.
constexpr double kNeedGigabytes = 4.0;

std::wstring NeedText() { return FormatWide(kNeedTextFormat, kNeedGigabytes); }

}  // namespace

void LauncherData::ShowMessageBox(HWND owner, const std::wstring& titleKey, const std::wstring& contentKey,
                                  const std::wstring& noKey, const std::wstring& yesKey,
                                  std::function<void(int32_t)> callback, bool swapButtonLooks) {
  // Both flags are set on the calling thread, before the box is even posted. The overload that
  // takes a request leaves them alone.
  messageBoxOpen = true;
  messageBoxShown = true;
  MessageBoxRequest request;
  request.owner = owner;
  request.titleKey = titleKey;
  request.contentKey = contentKey;
  request.noKey = noKey;
  request.yesKey = yesKey;
  request.callback = std::move(callback);
  request.swapButtonLooks = swapButtonLooks;
  ShowMessageBox(std::move(request));
}

void LauncherData::ShowMessageBox(MessageBoxRequest request) {
  request.model = this;
  // The request moves into the task, so the caller returns at once and its own strings may go
  // away. The hook is looked up when the task runs; with none set, no box appears and the callback
  // is not called from here.
  ThreadRegistry::PostTask(kMainThreadId, [this, request = std::move(request)] {
    if (hooks_.showMessageBox) hooks_.showMessageBox(request);
  });
}

void LauncherData::ShowOptionsBox(const std::wstring& contentKey, const std::wstring& groupName,
                                  std::vector<std::wstring> optionKeys, const std::wstring& confirmKey,
                                  std::function<void(int32_t)> callback) {
  OptionsBoxRequest request;
  request.model = this;
  request.contentKey = contentKey;
  request.groupName = groupName;
  request.optionKeys = std::move(optionKeys);
  request.confirmKey = confirmKey;
  request.callback = std::move(callback);
  ThreadRegistry::PostTask(kMainThreadId, [this, request = std::move(request)] {
    if (hooks_.showOptionsBox) hooks_.showOptionsBox(request);
  });
}

// True means the caller may go on at once. False means a question has been posted and the user's
// choice arrives later through the callback.
bool LauncherData::CheckDiskSpace(const std::wstring& path, const std::wstring& content, const std::wstring& noKey,
                                  const std::wstring& yesKey, std::function<void(int32_t)> callback) {
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
  if (!GetDiskSpace(path, totalBytes, freeBytes)) {
    // A drive that cannot be measured does not stop the caller: the notice carries no callback and
    // the result is still true.
    ShowMessageBox(nullptr, kErrorNoticeKey, kInvalidDiskSpaceKey, L"", kConfirmKey, nullptr);
    return true;
  }
  if (freeBytes >= kDiskSpaceNeeded) return true;
  MessageBoxRequest request;
  request.titleKey = kErrorNoticeKey;
  // The text is already composed, so it goes into contentText rather than contentKey.
  request.contentText = content;
  request.noKey = noKey;
  request.yesKey = yesKey;
  request.callback = std::move(callback);
  ShowMessageBox(std::move(request));
  return false;
}

bool LauncherData::CheckDiskSpaceForUpdate(std::function<void(int32_t)> callback) {
  const std::wstring need = NeedText();
  const std::wstring gamePath = Settings().gamePath;
  const std::wstring launcherPath = zbase::GetModuleFilePath(nullptr);
  // The text is the language's: its placeholders are filled, nothing in it is read as a format.
  const std::wstring text = LanguageText(kNeedDiskSpaceForUpdateKey);
  auto questionFor = [&](const std::wstring& path) {
    return FillNamedPlaceholder(FillNamedPlaceholder(text, kNeedSpaceAmountPlaceholder, need),
                                kNeedSpaceDrivePlaceholder, GetDriveName(path));
  };
  // The callback is passed as a copy because the second check may need it too. Stopping here keeps
  // a shortage on both paths from asking two questions with the same callback.
  if (!CheckDiskSpace(gamePath, questionFor(gamePath), kCancelKey, kContinueDownloadKey, callback)) return false;
  return CheckDiskSpace(launcherPath, questionFor(launcherPath), kCancelKey, kContinueDownloadKey, callback);
}

bool LauncherData::CheckDiskSpaceForInstall(std::function<void(int32_t)> callback) {
  // Only the amount is filled in, no drive, so one text serves both paths.
  const std::wstring text = FillTextPlaceholder(LanguageText(kNeedDiskSpaceForInstallKey), NeedText());
  if (!CheckDiskSpace(Settings().gamePath, text, L"", kConfirmKey, callback)) return false;
  return CheckDiskSpace(zbase::GetModuleFilePath(nullptr), text, L"", kConfirmKey, callback);
}

std::wstring LauncherData::LanguageText(const std::wstring& key) const {
  // Without a hook the key itself stands in for the text.
  return hooks_.languageText ? hooks_.languageText(key) : key;
}
