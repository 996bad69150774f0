#include "launcher/windows/ui_hooks.h"

#include <memory>
#include <string>

#include "base/text_encoding.h"
#include "ui/core/language_file.h"
#include "ui/core/language_table.h"
#include "ui/core/resource_zip.h"

void InstallUiHooks(LauncherData& model, ModelHooks& modelHooks, LauncherHooks& launcherHooks) {
  using ui::LanguageTable;
  using ui::ResourceZip;

  // The folder the framework was started with; a reload reads the language file from it again.
  auto resourceFolder = std::make_shared<std::wstring>();

  // Any thread: each lookup uses one snapshot of the table.
  modelHooks.languageText = [](const std::wstring& key) {
    const auto texts = LanguageTable::Instance().Snapshot();
    return texts->strings.empty() ? key : texts->Text(key);
  };
  modelHooks.setStringOverride = [](const std::wstring& key, const std::wstring& text) {
    LanguageTable::Instance().SetOverride(key, text);
  };
  // Any thread. Until the framework has started, the language of the settings.
  modelHooks.uiLanguage = [&model] {
    const std::wstring code = LanguageTable::Instance().Language();
    return code.empty() ? WideFromMultiByte(model.Settings().languageCode, kUtf8CodePage) : code;
  };
  modelHooks.setUiLanguage = [](const std::wstring& code) { LanguageTable::Instance().SetLanguage(code); };
  modelHooks.reloadUiResources = [resourceFolder] {
    ui::LoadLanguageFile(*resourceFolder, LanguageTable::Instance().Language());
  };
  modelHooks.closeResourceZip = [] { ResourceZip::Close(); };
  modelHooks.openResourceZipFile = [](const std::wstring& path) { return ResourceZip::OpenFile(path); };
  modelHooks.openResourceZipMemory = [](const void* data, size_t size) { return ResourceZip::OpenMemory(data, size); };

  launcherHooks.initializeUi = [resourceFolder](const std::wstring& folder, const std::wstring&,
                                                const std::wstring& languageCode) {
    *resourceFolder = folder;
    LanguageTable::Instance().SetLanguage(languageCode);
    ui::LoadLanguageFile(folder, languageCode);
  };
  launcherHooks.shutdownUi = [] { ResourceZip::Close(); };
}
