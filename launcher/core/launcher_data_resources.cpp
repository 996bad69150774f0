// The UI's resources: the choice of the resource archive, the reload after a launcher update
// changed them, and the switch of the interface language.
#include <utility>

#include "base/launcher_dirs.h"
#include "base/path_text.h"
#include "base/thread_registry.h"
#include "base/whole_file.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_fonts.h"
#include "launcher/core/launcher_hooks.h"
#include "launcher/core/launcher_message.h"

void LauncherData::OpenResourceZip() {
  CallHook(hooks_.closeResourceZip);
  if (FileOpensForReading(std::wstring(kResourceArchiveName))) {
    const std::wstring copy = NormalizePath(GetUpdateDirW(), true) + kResourceArchiveCopyName;
    if (CopyFileW(kResourceArchiveName, copy.c_str(), FALSE)) {
      CallHook(hooks_.openResourceZipFile, copy);
      return;
    }
  }
  // No outside archive, or no copy of it (the folder "update" may not exist yet).
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(kResourceArchiveId), kResourceArchiveType);
  HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (data) CallHook(hooks_.openResourceZipMemory, data, static_cast<size_t>(SizeofResource(nullptr, resource)));
}

void LauncherData::ReloadUiResources(std::function<void()> continuation) {
  ThreadRegistry::PostTask(kMainThreadId, [this, continuation = std::move(continuation)] {
    OpenResourceZip();
    CallHook(hooks_.reloadUiResources);
    resourcesChanged = 0;
    if (LoadThemeConfig()) NotifyMainWindow(LauncherMessage::ThemeReloaded, 0, 0);
    // The update machine goes on on the worker.
    ThreadRegistry::PostTask(kMiscThreadId, continuation);
  });
}

void LauncherData::ApplyLanguageChange(const std::wstring& code) {
  if (hooks_.uiLanguage && hooks_.uiLanguage() == code) return;
  CallHook(hooks_.setUiLanguage, code);
  // The UI takes the families up with its reload.
  SetButtonFontFamilies();
  CallHook(hooks_.reloadUiResources);
  if (LoadThemeConfig()) NotifyMainWindow(LauncherMessage::ThemeReloaded, 0, 0);
}
