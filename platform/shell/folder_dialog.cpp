/*
 * Shows a modal dialog in which a user picks a folder, and returns the answer. RunFolderDialog
 * keeps the state in a Dialog on its stack and hands its address to DialogProcedure through the
 * window's creation parameter. The procedure turns mouse and key messages into changes to that
 * state, and Paint draws the window from it. Paint and PartAt take their rectangles from the same
 * functions, so what is drawn and what is clicked agree. The loop in RunFolderDialog ends once
 * Finish sets the result or a queued answer arrives.
 */
#include "platform/shell/folder_dialog.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/presenter.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/pango_context.h"
#include "platform/kernel/full_path.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"

namespace platform::shell {
namespace {

std::atomic<bool> wantedByTest{false};

// The dialog's layout in pixels (client coordinates of a window of kWidth x kHeight).
constexpr int kWidth = 520;
constexpr int kHeight = 440;
constexpr int kMargin = 16;
constexpr int kCaptionHeight = 38;
constexpr int kCloseWidth = 44;
constexpr int kLabelTop = 48;
constexpr int kFieldTop = 70;
constexpr int kFieldHeight = 30;
constexpr int kListTop = 112;
constexpr int kRowHeight = 24;
constexpr int kButtonWidth = 92;
constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 10;
constexpr int kButtonsBottom = 16;
// Comes to 440 - 16 - 30 - 16 = 378, which leaves 16 pixels between the list and the buttons.
constexpr int kListBottom = kHeight - kButtonsBottom - kButtonHeight - 16;
constexpr int kTextPixels = 13;
constexpr int kWheelRows = 3;
// A folder with more subfolders than this lists the first ones.
constexpr size_t kMaxEntries = 10000;

constexpr const char* kFontFamily = "DejaVu Sans";
// Colours are written 0xRRGGBB, as SetColor takes them apart, not in the 0xBBGGRR order of a
// COLORREF.
constexpr uint32_t kFaceColor = 0xF3F3F3;
constexpr uint32_t kCaptionColor = 0xE6E6E6;
constexpr uint32_t kBorderColor = 0x8A8A8A;
constexpr uint32_t kTextColor = 0x1F1F1F;
constexpr uint32_t kQuietTextColor = 0x5C5C5C;
constexpr uint32_t kFieldBorderColor = 0x9A9A9A;
constexpr uint32_t kFocusColor = 0x0067C0;
constexpr uint32_t kSelectedColor = 0xCCE4F7;
constexpr uint32_t kButtonColor = 0xFDFDFD;
constexpr uint32_t kButtonPressedColor = 0xDADADA;
constexpr uint32_t kErrorColor = 0xC42B1C;
constexpr uint32_t kFolderColor = 0xE8B339;
constexpr uint32_t kFolderEdgeColor = 0xB8862B;

enum class Part { None, Field, List, Ok, Cancel, Close };

RECT FieldRect() { return RECT{kMargin, kFieldTop, kWidth - kMargin, kFieldTop + kFieldHeight}; }
RECT ListRect() { return RECT{kMargin, kListTop, kWidth - kMargin, kListBottom}; }
RECT OkRect() {
  const int top = kHeight - kButtonsBottom - kButtonHeight;
  const int right = kWidth - kMargin - kButtonWidth - kButtonGap;
  return RECT{right - kButtonWidth, top, right, top + kButtonHeight};
}
RECT CancelRect() {
  const int top = kHeight - kButtonsBottom - kButtonHeight;
  return RECT{kWidth - kMargin - kButtonWidth, top, kWidth - kMargin, top + kButtonHeight};
}
RECT CloseRect() { return RECT{kWidth - 1 - kCloseWidth, 1, kWidth - 1, kCaptionHeight}; }
// Counts whole rows inside the one-pixel frame: (378 - 112 - 2) / 24 = 11. Scrolling and paging
// are worked out from this number.
int VisibleRows() { return (kListBottom - kListTop - 2) / kRowHeight; }

bool Inside(const RECT& rect, POINT p) { return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom; }

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "Z:\" for a drive's root; no trailing separator otherwise.
std::wstring Tidy(std::wstring path) {
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  if (path.size() == 2 && path[1] == L':') path.push_back(L'\\');
  return path;
}

// "Z:\home\me" gives "Z:\home", and "Z:\home" gives "Z:\", because the separator at the cut is
// kept for Tidy to judge. A root, at most three characters long, has no parent.
std::optional<std::wstring> ParentOf(const std::wstring& folder) {
  if (folder.size() <= 3) return std::nullopt;
  const size_t cut = folder.find_last_of(L'\\');
  if (cut == std::wstring::npos) return std::nullopt;
  return Tidy(folder.substr(0, cut + 1));
}

// The folder must not be empty, since its last character is read. A root already ends in a
// separator: "Z:\" and "home" give "Z:\home".
std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  return folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
}

// What a person typed as a folder, in Windows form: a host path ("/home/...") as the host's
// drive, a Windows path made absolute.
std::wstring FolderFromTyped(std::wstring typed) {
  while (!typed.empty() && std::iswspace(typed.back())) typed.pop_back();
  while (!typed.empty() && std::iswspace(typed.front())) typed.erase(typed.begin());
  if (typed.empty()) return typed;
  if (typed.front() == L'/') return Tidy(WindowsPathFromHost(Utf8FromWide(typed)));
  return Tidy(FullWindowsPath(typed));
}

// The state that Paint reads and the input handlers change. The caret stays between 0 and
// path.size(), and selected is -1 or a row of names. Typing changes the path without moving the
// selection.
struct Dialog {
  HWND window = nullptr;
  std::wstring title;
  std::wstring folder;               // whose subfolders the list shows
  std::vector<std::wstring> names;   // the list's rows; ".." first where there is a parent
  bool hasParent = false;
  int selected = -1;
  int firstRow = 0;
  std::wstring path;                 // the field's text
  size_t caret = 0;
  bool allSelected = false;          // the field's whole text is selected
  Part focus = Part::List;
  Part pressed = Part::None;
  std::wstring error;
  bool done = false;
  FolderAnswer answer;
};

void Redraw(Dialog& dialog) { InvalidateRect(dialog.window, nullptr, FALSE); }

// The caret moves with the text, because a caret left past the end of a shorter path would make
// the next insert throw.
void SetPath(Dialog& dialog, const std::wstring& path) {
  dialog.path = path;
  dialog.caret = path.size();
  dialog.allSelected = false;
  dialog.error.clear();
}

// Scrolls only as far as needed. With 30 names and 11 rows, selecting row 15 from the top makes
// firstRow 15 - 11 + 1 = 5. The last clamp keeps a short list at row 0.
void KeepSelectionVisible(Dialog& dialog) {
  const int rows = VisibleRows();
  if (dialog.selected < dialog.firstRow) dialog.firstRow = std::max(0, dialog.selected);
  if (dialog.selected >= dialog.firstRow + rows) dialog.firstRow = dialog.selected - rows + 1;
  dialog.firstRow = std::clamp(dialog.firstRow, 0, std::max(0, static_cast<int>(dialog.names.size()) - rows));
}

// Lists the folder's subfolders (hidden ones left out), sorted without regard to case.
void Open(Dialog& dialog, const std::wstring& folder) {
  dialog.folder = folder;
  // The folder passed in must not be an element of names, which is cleared here while the folder
  // is still needed below. OpenRow passes a copy.
  dialog.names.clear();
  dialog.hasParent = ParentOf(folder).has_value();
  std::vector<std::wstring> found;
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(Join(folder, L"*").c_str(), &data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      // The leading dot rules out the entries "." and ".." as well as folders that are hidden by
      // the host's custom.
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !name.empty() && name.front() != L'.' &&
          !(data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) {
        found.push_back(name);
      }
    } while (found.size() < kMaxEntries && FindNextFileW(search, &data));
    FindClose(search);
  }
  auto lower = [](std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
  };
  // Names that differ only in case are ordered by their exact text, so their order does not depend
  // on how the search returned them.
  std::sort(found.begin(), found.end(), [&](const std::wstring& a, const std::wstring& b) {
    const std::wstring la = lower(a), lb = lower(b);
    return la != lb ? la < lb : a < b;
  });
  // Added after the sort so that it is row 0, where RowFolder and the Backspace key expect the
  // parent.
  if (dialog.hasParent) dialog.names.push_back(L"..");
  dialog.names.insert(dialog.names.end(), found.begin(), found.end());
  dialog.selected = -1;
  dialog.firstRow = 0;
  SetPath(dialog, folder);
  Redraw(dialog);
}

// The row must be in the list. Row 0 is handled apart so that ".." becomes the parent's real path
// instead of being joined to the folder.
std::wstring RowFolder(const Dialog& dialog, int row) {
  if (dialog.hasParent && row == 0) return *ParentOf(dialog.folder);
  return Join(dialog.folder, dialog.names[static_cast<size_t>(row)]);
}

// Accepts a row outside the list, so callers can add or subtract freely: with nothing selected, Up
// asks for row -2 and lands on row 0. The field then shows the row's folder, which OK would
// return.
void Select(Dialog& dialog, int row) {
  if (dialog.names.empty()) return;
  dialog.selected = std::clamp(row, 0, static_cast<int>(dialog.names.size()) - 1);
  KeepSelectionVisible(dialog);
  SetPath(dialog, RowFolder(dialog, dialog.selected));
  Redraw(dialog);
}

void OpenRow(Dialog& dialog, int row) {
  if (row < 0 || row >= static_cast<int>(dialog.names.size())) return;
  // Both paths are copied before Open, which replaces the folder and the names they come from.
  const std::wstring target = RowFolder(dialog, row);
  const std::wstring from = dialog.folder;
  Open(dialog, target);
  // Going up leaves the folder it came from selected.
  if (dialog.hasParent || !dialog.names.empty()) {
    // After going up from "Z:\home" to "Z:\", the row "home" joins to the old folder and is
    // selected. After going down no row matches, so nothing is selected.
    for (size_t i = 0; i < dialog.names.size(); ++i) {
      if (Join(dialog.folder, dialog.names[i]) == from) Select(dialog, static_cast<int>(i));
    }
  }
}

// Does not close the window: it sets the flag at which the loop in RunFolderDialog stops, and that
// function then destroys the window.
void Finish(Dialog& dialog, const wchar_t* kind, const std::wstring& folder) {
  dialog.done = true;
  dialog.answer = FolderAnswer{kind, folder};
}

// OK: the field's folder, when there is such a folder.
void Accept(Dialog& dialog) {
  const std::wstring folder = FolderFromTyped(dialog.path);
  // A refused text leaves the dialog open with the message, which goes at the next edit or
  // selection.
  if (folder.empty() || !IsFolder(folder)) {
    dialog.error = L"There is no such folder.";
    Redraw(dialog);
    return;
  }
  Finish(dialog, kFolderAnswer, folder);
}

void FocusOn(Dialog& dialog, Part part) {
  dialog.focus = part;
  if (part == Part::Field) {
    dialog.allSelected = !dialog.path.empty();
    dialog.caret = dialog.path.size();
  }
  // The path is left as it is, so that right after opening OK returns the folder shown and not the
  // ".." row that is marked.
  if (part == Part::List && dialog.selected < 0 && !dialog.names.empty()) {
    dialog.selected = 0;
    KeepSelectionVisible(dialog);
  }
  Redraw(dialog);
}

// Changes the field by one typed character or, when the character is 0, by one editing key. With
// the whole text selected a character replaces it, while Backspace or Delete only empties it.
// Callers clear the error and redraw.
void EditField(Dialog& dialog, UINT key, WCHAR character) {
  if (dialog.allSelected && (character || key == VK_BACK || key == VK_DELETE)) {
    dialog.path.clear();
    dialog.caret = 0;
    dialog.allSelected = false;
    if (!character) return;
  }
  if (character) {
    dialog.path.insert(dialog.caret, 1, character);
    ++dialog.caret;
    return;
  }
  const bool wasAll = dialog.allSelected;
  dialog.allSelected = false;
  switch (key) {
    case VK_BACK:
      if (dialog.caret > 0) dialog.path.erase(--dialog.caret, 1);
      break;
    case VK_DELETE:
      if (dialog.caret < dialog.path.size()) dialog.path.erase(dialog.caret, 1);
      break;
    case VK_LEFT:
      if (wasAll) dialog.caret = 0;
      else if (dialog.caret > 0) --dialog.caret;
      break;
    case VK_RIGHT:
      if (dialog.caret < dialog.path.size() && !wasAll) ++dialog.caret;
      break;
    case VK_HOME:
      dialog.caret = 0;
      break;
    case VK_END:
      dialog.caret = dialog.path.size();
      break;
    default:
      // A key that means nothing here, such as Shift, must not undo the selection.
      dialog.allSelected = wasAll;
      break;
  }
}

void KeyDown(Dialog& dialog, UINT key) {
  const bool control = GetKeyState(VK_CONTROL) < 0;
  if (key == VK_ESCAPE) {
    Finish(dialog, kCancelAnswer, L"");
    return;
  }
  if (key == VK_TAB) {
    static constexpr Part kOrder[] = {Part::Field, Part::List, Part::Ok, Part::Cancel};
    const int at = static_cast<int>(std::find(std::begin(kOrder), std::end(kOrder), dialog.focus) - std::begin(kOrder));
    // Three steps forward in a ring of four are one step back: Shift+Tab from the field gives (0 +
    // 3) % 4 = 3, the Cancel button.
    const int step = GetKeyState(VK_SHIFT) < 0 ? 3 : 1;
    FocusOn(dialog, kOrder[(at + step) % 4]);
    return;
  }
  if (key == VK_RETURN) {
    // In the list Enter opens the selected folder, and Ctrl+Enter accepts the path instead. From
    // the field or the OK button Enter accepts.
    if (dialog.focus == Part::Cancel) Finish(dialog, kCancelAnswer, L"");
    else if (dialog.focus == Part::List && dialog.selected >= 0 && !control) OpenRow(dialog, dialog.selected);
    else Accept(dialog);
    return;
  }
  if (dialog.focus == Part::Field) {
    if (control && key == 'A') {
      dialog.allSelected = !dialog.path.empty();
    } else {
      // Printable keys come through here with character 0 and change nothing; their text follows
      // as WM_CHAR.
      EditField(dialog, key, 0);
    }
    dialog.error.clear();
    Redraw(dialog);
    return;
  }
  if (dialog.focus == Part::List) {
    const int page = std::max(1, VisibleRows() - 1);
    switch (key) {
      case VK_UP: Select(dialog, dialog.selected - 1); break;
      case VK_DOWN: Select(dialog, dialog.selected + 1); break;
      case VK_PRIOR: Select(dialog, dialog.selected - page); break;
      case VK_NEXT: Select(dialog, dialog.selected + page); break;
      case VK_HOME: Select(dialog, 0); break;
      case VK_END: Select(dialog, static_cast<int>(dialog.names.size()) - 1); break;
      case VK_BACK:
        if (dialog.hasParent) OpenRow(dialog, 0);
        break;
      default: break;
    }
    return;
  }
  // Space only presses the button; its release in WM_KEYUP acts. Just OK and Cancel get this far,
  // as the field and the list have returned above.
  if (key == VK_SPACE) dialog.pressed = dialog.focus;
}

Part PartAt(POINT p) {
  if (Inside(CloseRect(), p)) return Part::Close;
  if (Inside(FieldRect(), p)) return Part::Field;
  if (Inside(ListRect(), p)) return Part::List;
  if (Inside(OkRect(), p)) return Part::Ok;
  if (Inside(CancelRect(), p)) return Part::Cancel;
  return Part::None;
}

// The subtracted 1 is the frame's top line. With firstRow 5, y = 170 gives (170 - 113) / 24 = 2
// and so row 7. A point below the last name gives -1.
int RowAt(const Dialog& dialog, POINT p) {
  const int row = dialog.firstRow + (p.y - kListTop - 1) / kRowHeight;
  return row < static_cast<int>(dialog.names.size()) ? row : -1;
}

// --- Drawing ---------------------------------------------------------------------------------

void SetColor(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void Fill(cairo_t* cr, const RECT& r, uint32_t rgb) {
  SetColor(cr, rgb);
  cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_fill(cr);
}

// A one-pixel frame just inside the rectangle.
void Frame(cairo_t* cr, const RECT& r, uint32_t rgb, int thickness = 1) {
  SetColor(cr, rgb);
  cairo_set_line_width(cr, thickness);
  // A stroke is centred on its path, so the path lies half the thickness inside: at thickness 1
  // the inset of 0.5 fills exactly one line of pixels without blurring.
  const double inset = thickness / 2.0;
  cairo_rectangle(cr, r.left + inset, r.top + inset, r.right - r.left - thickness, r.bottom - r.top - thickness);
  cairo_stroke(cr);
}

// The caller owns the layout and must release it with g_object_unref. The font size is absolute,
// in pixels times PANGO_SCALE, so the resolution does not change it.
PangoLayout* NewLayout(const std::wstring& text, bool bold) {
  PangoLayout* layout = pango_layout_new(gdi::SharedPangoContext());
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, kFontFamily);
  pango_font_description_set_absolute_size(font, kTextPixels * PANGO_SCALE);
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  const std::string utf8 = Utf8FromWide(text);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  return layout;
}

// Text on one line, centred vertically in the rectangle from `x`; cut with "…" at its right.
void Text(cairo_t* cr, const std::wstring& text, const RECT& r, int x, uint32_t rgb, bool bold = false,
          bool centred = false) {
  PangoLayout* layout = NewLayout(text, bold);
  pango_layout_set_width(layout, (r.right - x) * PANGO_SCALE);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  if (centred) pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  SetColor(cr, rgb);
  cairo_move_to(cr, x, r.top + (r.bottom - r.top - logical.height) / 2);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

void FolderGlyph(cairo_t* cr, int x, int y) {
  SetColor(cr, kFolderColor);
  cairo_rectangle(cr, x, y + 2, 7, 3);
  cairo_rectangle(cr, x, y + 4, 16, 10);
  cairo_fill(cr);
  SetColor(cr, kFolderEdgeColor);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, x + 0.5, y + 4.5, 15, 9);
  cairo_stroke(cr);
}

void DrawField(cairo_t* cr, const Dialog& dialog) {
  const RECT field = FieldRect();
  const bool focused = dialog.focus == Part::Field;
  Fill(cr, field, 0xFFFFFF);
  Frame(cr, field, focused ? kFocusColor : kFieldBorderColor, focused ? 2 : 1);
  const int textLeft = field.left + 8;
  const int textWidth = field.right - field.left - 16;
  PangoLayout* layout = NewLayout(dialog.path, false);
  // Pango counts positions in UTF-8 bytes, so the text before the caret is converted to get its
  // length: "é" is one character but two bytes.
  const std::string before = Utf8FromWide(dialog.path.substr(0, dialog.caret));
  PangoRectangle caret;
  pango_layout_index_to_pos(layout, static_cast<int>(before.size()), &caret);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  // The field has room for 472 pixels. A caret at 500 gives a shift of 500 - 472 + 2 = 30 and is
  // drawn at 470, just within the right edge; up to 470 nothing moves.
  const int caretX = PANGO_PIXELS(caret.x);
  // The text slides left so that the caret stays in the field.
  const int shift = std::max(0, caretX - textWidth + 2);
  const int top = field.top + (kFieldHeight - logical.height) / 2;
  cairo_save(cr);
  cairo_rectangle(cr, textLeft - 1, field.top + 2, textWidth + 2, kFieldHeight - 4);
  cairo_clip(cr);
  if (focused && dialog.allSelected) {
    Fill(cr, RECT{textLeft - shift, top, textLeft - shift + logical.width, top + logical.height}, kSelectedColor);
  }
  SetColor(cr, kTextColor);
  cairo_move_to(cr, textLeft - shift, top);
  pango_cairo_show_layout(cr, layout);
  if (focused && !dialog.allSelected) {
    Fill(cr, RECT{textLeft - shift + caretX, top, textLeft - shift + caretX + 1, top + logical.height}, kTextColor);
  }
  cairo_restore(cr);
  g_object_unref(layout);
}

void DrawList(cairo_t* cr, const Dialog& dialog) {
  const RECT list = ListRect();
  const bool focused = dialog.focus == Part::List;
  Fill(cr, list, 0xFFFFFF);
  cairo_save(cr);
  cairo_rectangle(cr, list.left + 1, list.top + 1, list.right - list.left - 2, list.bottom - list.top - 2);
  cairo_clip(cr);
  // One row more than fits, for a part of a row at the bottom; the clip cuts off what lies
  // outside.
  const int rows = VisibleRows() + 1;
  for (int i = 0; i < rows; ++i) {
    const int row = dialog.firstRow + i;
    if (row >= static_cast<int>(dialog.names.size())) break;
    const RECT line{list.left + 1, list.top + 1 + i * kRowHeight, list.right - 1, list.top + 1 + (i + 1) * kRowHeight};
    if (row == dialog.selected) {
      Fill(cr, line, kSelectedColor);
      if (focused) Frame(cr, line, kFocusColor);
    }
    FolderGlyph(cr, line.left + 8, line.top + 4);
    Text(cr, dialog.names[static_cast<size_t>(row)], RECT{line.left, line.top, line.right - 8, line.bottom},
         line.left + 32, kTextColor);
  }
  if (dialog.names.empty()) {
    Text(cr, L"This folder has no subfolders.", RECT{list.left, list.top + 4, list.right - 8, list.top + 4 + kRowHeight},
         list.left + 10, kQuietTextColor);
  }
  cairo_restore(cr);
  // Where the rows shown lie among all of them.
  const int total = static_cast<int>(dialog.names.size());
  if (total > VisibleRows()) {
    const int track = list.bottom - list.top - 4;
    // With 50 names the track is 262 pixels and the thumb 262 * 11 / 50 = 57. At the last
    // position, firstRow 39, the thumb starts 205 pixels down and so ends exactly where the track
    // does.
    const int thumb = std::max(20, track * VisibleRows() / total);
    const int top = list.top + 2 + (track - thumb) * dialog.firstRow / std::max(1, total - VisibleRows());
    Fill(cr, RECT{list.right - 7, top, list.right - 3, top + thumb}, 0xB0B0B0);
  }
  Frame(cr, list, focused ? kFocusColor : kFieldBorderColor, focused ? 2 : 1);
}

void DrawButton(cairo_t* cr, const Dialog& dialog, Part part, const RECT& r, const wchar_t* label, bool isDefault) {
  const bool focused = dialog.focus == part;
  Fill(cr, r, dialog.pressed == part ? kButtonPressedColor : kButtonColor);
  Frame(cr, r, focused || isDefault ? kFocusColor : kFieldBorderColor, focused ? 2 : 1);
  Text(cr, label, r, r.left, kTextColor, false, true);
}

// Draws from back to front: the window's border comes last, since the caption's fill would cover
// it.
void Paint(const Dialog& dialog, cairo_t* cr) {
  Fill(cr, RECT{0, 0, kWidth, kHeight}, kFaceColor);
  Fill(cr, RECT{0, 0, kWidth, kCaptionHeight}, kCaptionColor);
  Text(cr, dialog.title, RECT{0, 0, kWidth - kCloseWidth - 8, kCaptionHeight}, kMargin, kTextColor, true);
  // The close box's cross.
  const RECT close = CloseRect();
  if (dialog.pressed == Part::Close) Fill(cr, close, 0xC42B1C);
  SetColor(cr, dialog.pressed == Part::Close ? 0xFFFFFF : kTextColor);
  cairo_set_line_width(cr, 1.2);
  const double cx = (close.left + close.right) / 2.0;
  const double cy = (close.top + close.bottom) / 2.0;
  cairo_move_to(cr, cx - 5, cy - 5);
  cairo_line_to(cr, cx + 5, cy + 5);
  cairo_move_to(cr, cx + 5, cy - 5);
  cairo_line_to(cr, cx - 5, cy + 5);
  cairo_stroke(cr);

  Text(cr, L"Folder:", RECT{kMargin, kLabelTop, kWidth - kMargin, kFieldTop}, kMargin, kQuietTextColor);
  DrawField(cr, dialog);
  DrawList(cr, dialog);
  const RECT ok = OkRect();
  if (!dialog.error.empty()) Text(cr, dialog.error, RECT{kMargin, ok.top, ok.left - 8, ok.bottom}, kMargin, kErrorColor);
  DrawButton(cr, dialog, Part::Ok, ok, L"OK", true);
  DrawButton(cr, dialog, Part::Cancel, CancelRect(), L"Cancel", false);
  Frame(cr, RECT{0, 0, kWidth, kHeight}, kBorderColor);
}

// --- The window ------------------------------------------------------------------------------

POINT PointOf(LPARAM lParam) {
  // The coordinates are signed: on a screen left of the main one, 0xFFFF means -1 and not 65535.
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// WM_NCCREATE brings the Dialog's address, which is kept in the window's user data for later
// messages. Messages before it find none and get the default handling. The Dialog belongs to
// RunFolderDialog, so the window must not outlive that call.
LRESULT CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!dialog) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_NCHITTEST: {
      const LRESULT hit = DefWindowProcW(window, message, wParam, lParam);
      POINT p = PointOf(lParam);
      ScreenToClient(window, &p);
      // Answering HTCAPTION lets the system move the window by this strip, though the window has
      // no caption of its own. The close box is left out so that its clicks arrive as client
      // messages.
      if (hit == HTCLIENT && p.y < kCaptionHeight && !Inside(CloseRect(), p)) return HTCAPTION;
      return hit;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // Called even when there turns out to be nothing to draw on, because an area left invalid
      // would bring WM_PAINT again and again.
      HDC dc = BeginPaint(window, &paint);
      if (gdi::DeviceContext* context = gdi::FindDC(dc)) {
        if (cairo_t* cr = gdi::BeginDrawing(context)) {
          Paint(*dialog, cr);
          gdi::FinishDrawing(context, cr);
        }
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT p = PointOf(lParam);
      const Part part = PartAt(p);
      if (part == Part::Field) {
        FocusOn(*dialog, Part::Field);
        // Undoes the selection of the whole text, which FocusOn makes.
        dialog->allSelected = false;
        // The caret goes where the click was.
        PangoLayout* layout = NewLayout(dialog->path, false);
        int index = 0;
        int trailing = 0;
        pango_layout_xy_to_index(layout, (p.x - FieldRect().left - 8) * PANGO_SCALE, 0, &index, &trailing);
        // The index is a byte offset in the UTF-8 text, so the bytes before it are converted back
        // to count characters: in "é a", index 3 gives 2. A click on the far half of a character
        // sets trailing and puts the caret after it.
        const std::string utf8 = Utf8FromWide(dialog->path);
        const size_t bytes = std::min(utf8.size(), static_cast<size_t>(index));
        dialog->caret = std::min(dialog->path.size(), WideFromUtf8(utf8.substr(0, bytes)).size() + (trailing ? 1 : 0));
        g_object_unref(layout);
        if (message == WM_LBUTTONDBLCLK) dialog->allSelected = !dialog->path.empty();
        Redraw(*dialog);
      } else if (part == Part::List) {
        // Set directly, because FocusOn could select the first row even when the click is below
        // the names.
        dialog->focus = Part::List;
        const int row = RowAt(*dialog, p);
        if (row >= 0 && message == WM_LBUTTONDBLCLK) {
          OpenRow(*dialog, row);
        } else if (row >= 0) {
          Select(*dialog, row);
        }
        Redraw(*dialog);
      } else if (part != Part::None) {
        dialog->pressed = part;
        // The capture brings the release here even when the pointer has left the window.
        SetCapture(window);
        Redraw(*dialog);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const Part pressed = dialog->pressed;
      if (pressed == Part::None) return 0;
      dialog->pressed = Part::None;
      ReleaseCapture();
      Redraw(*dialog);
      // Releasing the mouse over another part takes the press back.
      if (PartAt(PointOf(lParam)) != pressed) return 0;
      if (pressed == Part::Ok) Accept(*dialog);
      if (pressed == Part::Cancel || pressed == Part::Close) Finish(*dialog, kCancelAnswer, L"");
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // A notch is 120 and positive when the wheel turns away from the user, so two notches that
      // way take 6 from firstRow. The selection stays where it is, even out of view.
      const int notches = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
      const int most = std::max(0, static_cast<int>(dialog->names.size()) - VisibleRows());
      dialog->firstRow = std::clamp(dialog->firstRow - notches * kWheelRows, 0, most);
      Redraw(*dialog);
      return 0;
    }
    case WM_KEYDOWN:
      KeyDown(*dialog, static_cast<UINT>(wParam));
      return 0;
    case WM_KEYUP:
      // Without the test of pressed, releasing a Space that went down in another window would
      // trigger the focused button.
      if (wParam == VK_SPACE && dialog->pressed != Part::None && dialog->pressed == dialog->focus) {
        dialog->pressed = Part::None;
        if (dialog->focus == Part::Ok) Accept(*dialog);
        else Finish(*dialog, kCancelAnswer, L"");
      }
      return 0;
    case WM_CHAR:
      // Control characters are kept out of the text: Backspace arrives as 8 after its WM_KEYDOWN
      // has done the work, and Ctrl+Backspace as 0x7F.
      if (dialog->focus == Part::Field && wParam >= 0x20 && wParam != 0x7F) {
        EditField(*dialog, 0, static_cast<WCHAR>(wParam));
        dialog->error.clear();
        Redraw(*dialog);
      }
      return 0;
    case WM_CLOSE:
      // Not passed on, as the default handling would destroy the window while RunFolderDialog
      // still uses it.
      Finish(*dialog, kCancelAnswer, L"");
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

bool RegisterOnce() {
  // The static is set once, on the first call, and keeps a failure too, so a failed registration
  // is not tried again.
  static const bool registered = [] {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    // Without this style a second click comes as another WM_LBUTTONDOWN, and a double click would
    // not open a folder.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &DialogProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kFolderDialogClass;
    return RegisterClassExW(&windowClass) != 0;
  }();
  return registered;
}

// Over the middle of the owner, or of the screen's work area; kept on the work area.
POINT PlaceFor(HWND owner) {
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT over = work;
  if (owner && IsWindow(owner)) GetWindowRect(owner, &over);
  LONG x = (over.left + over.right - kWidth) / 2;
  LONG y = (over.top + over.bottom - kHeight) / 2;
  // The lower bound is applied last, so on a work area smaller than the dialog the left and top
  // edges win and the caption stays in view.
  x = std::max(work.left, std::min(x, work.right - kWidth));
  y = std::max(work.top, std::min(y, work.bottom - kHeight));
  return POINT{x, y};
}

}  // namespace

bool FolderDialogWanted() { return wantedByTest || display::Presenting(); }

void SetFolderDialogWanted(bool wanted) { wantedByTest = wanted; }

// Blocks until there is an answer, handling the thread's messages meanwhile. A dialog that cannot
// be created counts as cancelled.
FolderAnswer RunFolderDialog(HWND owner, const std::wstring& title) {
  if (!RegisterOnce()) return FolderAnswer{kCancelAnswer, L""};
  Dialog dialog;
  dialog.title = title.empty() ? L"Browse For Folder" : title;
  const POINT place = PlaceFor(owner);
  dialog.window = CreateWindowExW(0, kFolderDialogClass, dialog.title.c_str(), WS_POPUP,
                                  place.x, place.y, kWidth, kHeight, owner && IsWindow(owner) ? owner : nullptr,
                                  nullptr, GetModuleHandleW(nullptr), &dialog);
  if (!dialog.window) return FolderAnswer{kCancelAnswer, L""};
  std::wstring start = CurrentWindowsDirectory();
  // The current directory may have been deleted; the list then starts at the root of Z:.
  Open(dialog, IsFolder(Tidy(start)) ? Tidy(start) : L"Z:\\");
  FocusOn(dialog, Part::List);
  // Modal: the owner takes no input while the dialog is up.
  const bool disabledOwner = owner && IsWindow(owner) && IsWindowEnabled(owner);
  if (disabledOwner) EnableWindow(owner, FALSE);
  ShowWindow(dialog.window, SW_SHOW);
  SetForegroundWindow(dialog.window);
  SetFocus(dialog.window);
  UpdateWindow(dialog.window);

  // Waits a little at a time, so that an answer the simulated user queues is seen too.
  constexpr DWORD kAnswerPollMilliseconds = 20;
  while (!dialog.done) {
    MSG message;
    while (!dialog.done && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // PeekMessageW has taken WM_QUIT off the queue, so it is posted again for the caller's own
        // loop, which would otherwise miss it.
        PostQuitMessage(static_cast<int>(message.wParam));
        Finish(dialog, kQuitAnswer, L"");
        break;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Leaves before a queued answer is taken, so that it stays there for a later dialog.
    if (dialog.done) break;
    if (std::optional<FolderAnswer> queued = TakeFolderAnswer()) {
      // Only here can the kind be kUnreadableAnswer; the dialog's own input ends in a folder,
      // cancel or quit. A queued folder is returned as it stands, without the check that Accept
      // makes.
      dialog.done = true;
      dialog.answer = *queued;
      break;
    }
    MsgWaitForMultipleObjectsEx(0, nullptr, kAnswerPollMilliseconds, QS_ALLINPUT, 0);
  }
  // The owner is enabled again before the dialog goes, so that it becomes the active window.
  if (disabledOwner) EnableWindow(owner, TRUE);
  if (owner && IsWindow(owner)) SetForegroundWindow(owner);
  // Destroyed while the Dialog still exists, because DialogProcedure reads its address during the
  // messages this sends.
  DestroyWindow(dialog.window);
  return dialog.answer;
}

}  // namespace platform::shell
