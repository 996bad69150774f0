// The text engine's edit model: the text (WCHARs, '\r' between paragraphs, as the rich edit
// keeps it), the selection as an anchor and a caret, and the editing operations that keys,
// characters, the mouse and the EM_* messages perform. It knows nothing of fonts: operations
// that depend on where lines fall take a TextLayout of the display text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/text/text_layout.h"

namespace platform::text {

struct EditOptions {
  bool multiline = true;
  bool readOnly = false;
  wchar_t passwordChar = 0;  // 0: the text shows as it is
  size_t maxLength = 32767;
};

struct KeyState {
  bool shift = false;
  bool control = false;
};

class EditModel {
 public:
  void SetOptions(const EditOptions& options);
  const EditOptions& Options() const { return options_; }

  const std::wstring& Text() const { return text_; }
  // The text as drawn: the password character in place of each character.
  std::wstring DisplayText() const;
  size_t Anchor() const { return anchor_; }
  size_t Caret() const { return caret_; }
  size_t SelectionStart() const { return std::min(anchor_, caret_); }
  size_t SelectionEnd() const { return std::max(anchor_, caret_); }
  std::wstring SelectedText() const { return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart()); }

  // Replaces everything (cut to the maximum length; one line when not multiline); the caret
  // goes to the start and the undo history is dropped. True when the text changed.
  bool SetText(const std::wstring& text);
  // Replaces the selection, as much of `text` as the maximum length leaves room for; the
  // caret follows the insertion. With `undoable` the change can be undone. True when the
  // text changed. Read-only does not stop it (callers decide).
  bool ReplaceSelection(const std::wstring& text, bool undoable);
  // EM_EXSETSEL: (0, -1) selects everything; a negative start drops the selection where the
  // caret is; positions are clamped to the text.
  void Select(long start, long end);

  // WM_CHAR: printable characters replace the selection; backspace deletes before the caret
  // (Ctrl+Backspace, 0x7F, the word before it); Enter starts a paragraph in multi-line text;
  // other control characters do nothing. True when the text changed.
  bool TypeChar(wchar_t c, const TextLayout& layout);
  // WM_KEYDOWN: caret movement and selection (arrows, Home, End, with Shift and Ctrl),
  // Delete, and Ctrl+A / Ctrl+Z. Clipboard keys are the services' (they need the clipboard).
  // True when the text changed.
  bool KeyDown(unsigned key, KeyState keys, const TextLayout& layout);

  // Mouse: a press puts the caret at the position (Shift extends the selection), a drag moves
  // the caret keeping the anchor, a double click selects the word there.
  void Press(size_t index, bool extend);
  void DragTo(size_t index);
  void SelectWordAt(size_t index);

  bool CanUndo() const { return !undo_.empty(); }
  bool Undo();

 private:
  struct Snapshot {
    std::wstring text;
    size_t anchor = 0;
    size_t caret = 0;
  };
  // Cuts text to what the options allow: one line for single-line text, '\n' and "\r\n" as
  // '\r'.
  std::wstring Normalized(const std::wstring& text) const;
  void Remember(bool typing);
  void MoveCaret(size_t index, bool extend);
  size_t PreviousStop(size_t index, const TextLayout& layout) const;
  size_t NextStop(size_t index, const TextLayout& layout) const;
  size_t PreviousWord(size_t index) const;
  size_t NextWord(size_t index) const;
  size_t LineMove(int direction, const TextLayout& layout);
  bool DeleteRange(size_t start, size_t end);

  EditOptions options_;
  std::wstring text_;
  size_t anchor_ = 0;
  size_t caret_ = 0;
  // The x that vertical moves keep while they pass shorter lines; -1 when not moving.
  int goalX_ = -1;
  std::vector<Snapshot> undo_;
  bool lastWasTyping_ = false;
};

}  // namespace platform::text
