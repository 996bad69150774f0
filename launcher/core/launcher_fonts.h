// The launcher's fonts. The interface is drawn with the regular and bold faces of Loma and of
// Source Han Sans CN, which the executable carries as program resources of type "FONTS". Every
// start makes sure each of them is in the Windows fonts folder and registered under the
// machine's Fonts key, applies fonts a launcher update left waiting, and chooses the faces of
// the UI framework's "system" and "button" fonts and whether text is anti-aliased. The exit
// that hands a launcher update with new fonts to the temporary copy removes them first, so that
// the copy can put the new files in place.
//
// UI thread, during start-up before the UI framework starts, or after the worker has stopped.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <string>

inline constexpr size_t kLauncherFontCount = 4;

// The four fonts in table order: face name, registry value name, file name, resource id.
// (The CJK resources are not in file order: 143 is the regular face, 142 the bold one.)
inline constexpr const wchar_t* LauncherFontNames[kLauncherFontCount] = {
    L"Loma", L"Loma Bold", L"思源黑体 CN Regular", L"思源黑体 CN Bold"};
inline constexpr const wchar_t* LauncherFontRegistryNames[kLauncherFontCount] = {
    L"Loma (TrueType)", L"Loma Bold (TrueType)", L"思源黑体 CN Regular (TrueType)", L"思源黑体 CN Bold (TrueType)"};
inline constexpr const wchar_t* LauncherFontFiles[kLauncherFontCount] = {
    L"LomaN.ttf", L"LomaB.ttf", L"SourceHanSansCNRegular.ttf", L"SourceHanSansCNBold.ttf"};
inline constexpr WORD kLauncherFontResourceIds[kLauncherFontCount] = {138, 139, 143, 142};

inline constexpr const wchar_t* kFontResourceType = L"FONTS";
inline constexpr const wchar_t* kFontsFolder = L"C:\\Windows\\Fonts";
inline constexpr const wchar_t* kFontsRegistryKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// The text-rendering options that turn anti-aliasing on (exact, case-sensitive).
inline constexpr const wchar_t* kTextAntiAliasOption = L"text_anti_alias";
inline constexpr const wchar_t* kTextAntiAliasShortOption = L"taa";

// The faces the UI framework uses for the font names "system" and "button", each regular, bold
// and italic. Empty means the framework's own fallback face. The program hands them to the UI
// framework before it starts, and again after each language switch.
struct UiFontFamilies {
  std::wstring systemFontFamily;
  std::wstring systemBoldFontFamily;
  std::wstring systemItalicFontFamily;
  std::wstring buttonFontFamily;
  std::wstring buttonBoldFontFamily;
  std::wstring buttonItalicFontFamily;
};

// The launcher's choice, process-wide; set by InstallLauncherFonts and SetButtonFontFamilies.
extern UiFontFamilies LauncherUiFontFamilies;

// Installs the fonts in table order: a font whose file in the fonts folder does not open for
// reading is written there from its resource (an existing file is left as it is), and its
// registry value is set to the file name. Then applies "font_update.txt", sets the six families
// (the Source Han faces; Loma is installed but assigned to none) and TextAntiAlias: true, or,
// when the "set_language" verb gave a text-rendering option, whether it is one of the two above.
// The first font that cannot be installed ends it with 0, leaving the families empty and
// TextAntiAlias false; a file that could not be written whole is deleted, so the next start
// writes it again. 1 when all four are in place and registered.
int InstallLauncherFonts();

// The three "button" families: the regular and bold Source Han faces (italic is the regular).
void SetButtonFontFamilies();

// Deletes the four registry values (failures ignored), tells every top-level window that the
// fonts changed (WM_FONTCHANGE) and deletes the four files in the fonts folder; each file that
// is there but cannot be deleted (also one that another process holds open) is recorded in
// `failures` with its error code.
void RemoveLauncherFonts(std::map<std::wstring, DWORD>& failures);
