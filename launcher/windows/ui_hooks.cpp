#include "launcher/windows/ui_hooks.h"

#include <memory>
#include <string>

#include "base/text_encoding.h"
#include "ui/core/language_file.h"
#include "ui/core/language_table.h"
#include "ui/core/resource_file.h"
#include "ui/core/resource_zip.h"

void InstallUiHooks(LauncherData& model, ModelHooks& modelHooks, LauncherHooks& launcherHooks) {
  using ui::LanguageTable;
  using ui::ResourceZip;

  // Where the framework was started: the resource folder, from which a reload reads the
  // language file again, and the resource root (that folder and the theme folder), below which
  // resource files are found.
  struct Folders {
    std::wstring resourceFolder;
    std::wstring resourceRoot;
  };
  auto folders = std::make_shared<Folders>();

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
  modelHooks.reloadUiResources = [folders] {
    ui::LoadLanguageFile(folders->resourceFolder, LanguageTable::Instance().Language());
  };
  modelHooks.readResourceFile = [folders](const std::wstring& name, std::string& content) {
    return ui::ReadResourceFile(folders->resourceRoot, name, content);
  };
  modelHooks.closeResourceZip = [] { ResourceZip::Close(); };
  modelHooks.openResourceZipFile = [](const std::wstring& path) { return ResourceZip::OpenFile(path); };
  modelHooks.openResourceZipMemory = [](const void* data, size_t size) { return ResourceZip::OpenMemory(data, size); };

  launcherHooks.initializeUi = [folders](const std::wstring& folder, const std::wstring& themeFolder,
                                         const std::wstring& languageCode) {
    folders->resourceFolder = folder;
    folders->resourceRoot = folder + themeFolder;
    if (!folders->resourceRoot.empty() && folders->resourceRoot.back() != L'\\' && folders->resourceRoot.back() != L'/') {
      folders->resourceRoot += L'\\';
    }
    LanguageTable::Instance().SetLanguage(languageCode);
    ui::LoadLanguageFile(folder, languageCode);
  };
  launcherHooks.shutdownUi = [] { ResourceZip::Close(); };
}
