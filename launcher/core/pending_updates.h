// Files of a launcher update that could not be put in place while the launcher ran: browser
// library files and fonts wait in the folder "update" under the same relative name, listed in
// "cef_update.txt" and "font_update.txt" there (JSON string lists, json_file.h). The temporary
// launcher copy applies both lists after the launcher has exited (replace_mode.h); every start
// applies the font list again (launcher_fonts.h), so fonts that could not be copied are retried.
//
// A list keeps only the names whose files could not be put in place; it is deleted once none is
// left. Names come from the update's data: a browser file must be a safe relative path, a font a
// bare file name; other names are dropped and nothing is copied for them.
#pragma once

inline constexpr const char* kCefUpdateListName = "cef_update.txt";
inline constexpr const char* kFontUpdateListName = "font_update.txt";

// Copies each listed browser file from "update" to the same relative path in the launcher's
// folder, creating its folders, and deletes the copied source.
void ApplyPendingCefUpdate();

// Copies each listed font from "update" into the fonts folder and into the launcher's folder,
// and deletes the source once both copies are made.
void ApplyPendingFontUpdate();
