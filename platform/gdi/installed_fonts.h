// Fonts installed the Windows way, a file in C:\Windows\Fonts and a value under the machine's
// Fonts key naming it, made usable by the text stack (fontconfig) of this process. The drawing
// functions call these before they match a face, so a face a program installed is found by the
// name it was registered with.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Adds each font file in the fonts folder to fontconfig's application fonts of this process; a
// file is added again only after its size or modification time changed. Files fontconfig cannot
// read are skipped. Returns how many files were added by this call.
int AddInstalledFontsToFontconfig();

// The host path of the file registered for a face ("<face> (TrueType)", else
// "<face> (OpenType)"), when that file is in the fonts folder; empty otherwise.
std::string InstalledFontFileForFace(std::wstring_view face);

}  // namespace platform
