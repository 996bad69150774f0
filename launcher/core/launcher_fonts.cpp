/*
 * Puts the launcher's fonts into the Windows fonts folder, registers them and picks the faces for
 * the interface; the removal undoes files and registration. The steps share the header's parallel
 * tables, where one index stands for one font throughout. InstallLauncherFonts resets the shared
 * choice, installs font by font, applies waiting font updates and only then fills in the families,
 * so a failure leaves the defaults. RemoveLauncherFonts withdraws the registration before it
 * deletes the files.
 */
#include "launcher/core/launcher_fonts.h"

#include "base/machine_registry.h"
#include "base/path_text.h"
#include "base/text_anti_alias.h"
#include "base/whole_file.h"
#include "launcher/core/command_line_overrides.h"
#include "launcher/core/pending_updates.h"

UiFontFamilies LauncherUiFontFamilies;

namespace {

// Positions in the header's font tables; reordering those tables means changing these two as well.
constexpr size_t kRegularCjkFace = 2;
constexpr size_t kBoldCjkFace = 3;

std::wstring InstalledFontPath(size_t font) { return NormalizePath(kFontsFolder, true) + LauncherFontFiles[font]; }

// Writes the font's resource to `target` in one write. A target that could not be written whole
// is deleted: a font file that is present counts as installed at every later start.
bool WriteFontFromResource(size_t font, const std::wstring& target) {
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(kLauncherFontResourceIds[font]), kFontResourceType);
  if (!resource) return false;
  HGLOBAL loaded = LoadResource(nullptr, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = SizeofResource(nullptr, resource);
  if (!bytes) return false;

  // Share mode 0 keeps other programs from opening the half-written font, and CREATE_ALWAYS
  // replaces a file that is there but did not open.
  HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // WriteFile can succeed with fewer bytes than asked for, so the count is compared too.
  const bool whole = WriteFile(file, bytes, size, &written, nullptr) && written == size;
  // Closed before the deletion below, which the open, unshared handle would block. A failed close
  // counts as a failed write.
  const bool closed = CloseHandle(file);
  if (whole && closed) return true;
  DeleteFileW(target.c_str());
  return false;
}

bool InstallFont(size_t font) {
  const std::wstring target = InstalledFontPath(font);
  if (!FileOpensForReading(target) && !WriteFontFromResource(font, target)) return false;
  // Set even when the file was already there, so a lost registration comes back at the next start.
  // A negative result means failure.
  return SetMachineRegistryString(kFontsRegistryKey, L"", LauncherFontRegistryNames[font], LauncherFontFiles[font]) >= 0;
}

bool AntiAliasAsRequested() {
  // Without the option anti-aliasing is on; an option with any other text turns it off.
  if (!TextRenderOption.given) return true;
  const std::wstring option = TextRenderOption.Text();
  return option == kTextAntiAliasOption || option == kTextAntiAliasShortOption;
}

}  // namespace

int InstallLauncherFonts() {
  // Reset first, because the loop may return early and the caller must then find empty families.
  // Fonts installed before the failing one stay installed.
  LauncherUiFontFamilies = UiFontFamilies();
  TextAntiAlias = false;
  for (size_t font = 0; font < kLauncherFontCount; ++font) {
    if (!InstallFont(font)) return 0;
  }
  ApplyPendingFontUpdate();

  LauncherUiFontFamilies.systemFontFamily = LauncherFontNames[kRegularCjkFace];
  LauncherUiFontFamilies.systemBoldFontFamily = LauncherFontNames[kBoldCjkFace];
  LauncherUiFontFamilies.systemItalicFontFamily = LauncherFontNames[kRegularCjkFace];
  SetButtonFontFamilies();

  TextAntiAlias = AntiAliasAsRequested();
  return 1;
}

void SetButtonFontFamilies() {
  LauncherUiFontFamilies.buttonFontFamily = LauncherFontNames[kRegularCjkFace];
  LauncherUiFontFamilies.buttonBoldFontFamily = LauncherFontNames[kBoldCjkFace];
  LauncherUiFontFamilies.buttonItalicFontFamily = LauncherFontNames[kRegularCjkFace];
}

void RemoveLauncherFonts(std::map<std::wstring, DWORD>& failures) {
  HKEY key = nullptr;
  // If the key cannot be opened, the values stay and the files are still tried.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsRegistryKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    for (const wchar_t* valueName : LauncherFontRegistryNames) RegDeleteValueW(key, valueName);
    RegCloseKey(key);
  }
  // Programs that show the fonts let go of them, so that the files can be deleted.
  PostMessageW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
  for (size_t font = 0; font < kLauncherFontCount; ++font) {
    const std::wstring path = InstalledFontPath(font);
    // Present whether or not another process holds it: a font that stays is reported.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    // The right side of the assignment is evaluated first, so the error code is read before the
    // map inserts its entry.
    if (!DeleteFileW(path.c_str())) failures[LauncherFontFiles[font]] = GetLastError();
  }
}
