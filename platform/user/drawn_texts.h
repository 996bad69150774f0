// The texts a window shows, as its painting drew them: every string drawn while a window's
// paint pass runs (BeginPaint to EndPaint on its thread) is kept for that window with the part
// of its laid-out text the clip let through, in the surface's pixels; blank texts are left out.
// A pass replaces what it repainted: texts lying wholly inside the pass's update box, or under
// a text the pass drew, are forgotten before the pass's own are added. Read through
// platform/testing/drawn_texts.h.
#pragma once

#include <windows.h>

#include <string>

namespace platform::user {

void BeginTextPass(HWND window, const RECT& update);
void EndTextPass(HWND window);
// From the drawing code: `box` is where the text went on the surface being drawn.
void NoteTextDrawn(const RECT& box, const std::string& utf8);
// The window is being destroyed: it shows nothing any more, so its texts go, with their file
// and any pass of it still open on this thread.
void ForgetDrawnTexts(HWND window);

}  // namespace platform::user
