/*
 * Holds the text and selection of an edit control and applies typing, keys, mouse presses and undo
 * to them. The selection runs between anchor_ and caret_, in either direction; a move without
 * extend brings both together. An undoable edit first saves a snapshot through Remember and then
 * changes text_. The caller passes in the TextLayout, whose lines and caret stops must belong to
 * the current text, and the bool results tell it whether an edit took place.
 */
#include "platform/text/edit_model.h"

#include <windows.h>

#include <cwctype>

namespace platform::text {
namespace {

constexpr size_t kUndoDepth = 100;

bool IsWordChar(wchar_t c) { return !std::iswspace(static_cast<wint_t>(c)) && !std::iswpunct(static_cast<wint_t>(c)); }

}  // namespace

void EditModel::SetOptions(const EditOptions& options) {
  options_ = options;
  if (text_.size() > options_.maxLength) {
    text_.resize(options_.maxLength);
    anchor_ = std::min(anchor_, text_.size());
    caret_ = std::min(caret_, text_.size());
  }
}

std::wstring EditModel::DisplayText() const {
  if (!options_.passwordChar) return text_;
  // One mask character per text character keeps the indexes of both strings equal, so a caret
  // position fits either.
  return std::wstring(text_.size(), options_.passwordChar);
}

// Line breaks become a single '\r': "a\r\nb" gives "a\rb" in a multiline control and just "a" in a
// single-line one, where the text ends at the first break.
std::wstring EditModel::Normalized(const std::wstring& text) const {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    if (c == L'\n') c = L'\r';
    if (c == L'\r' && !options_.multiline) break;
    out.push_back(c);
  }
  return out;
}

bool EditModel::SetText(const std::wstring& text) {
  std::wstring next = Normalized(text);
  if (next.size() > options_.maxLength) next.resize(options_.maxLength);
  undo_.clear();
  lastWasTyping_ = false;
  anchor_ = caret_ = 0;
  goalX_ = -1;
  if (next == text_) return false;
  text_ = std::move(next);
  return true;
}

// Must run before text_ changes, since it saves the state to return to. In a run of typing the
// snapshot from the first character serves for all; MoveCaret ends the run by clearing
// lastWasTyping_.
void EditModel::Remember(bool typing) {
  if (typing && lastWasTyping_) return;  // a run of typed characters undoes at once
  lastWasTyping_ = typing;
  undo_.push_back(Snapshot{text_, anchor_, caret_});
  if (undo_.size() > kUndoDepth) undo_.erase(undo_.begin());
}

bool EditModel::ReplaceSelection(const std::wstring& text, bool undoable) {
  std::wstring insert = Normalized(text);
  const size_t start = SelectionStart();
  const size_t end = SelectionEnd();
  // What fits once the selection is gone: with maxLength 10 and 8 characters, 3 of them selected,
  // room is 10 - 5 = 5. The inner min keeps the unsigned subtraction from wrapping.
  const size_t room = options_.maxLength - std::min(options_.maxLength, text_.size() - (end - start));
  if (insert.size() > room) insert.resize(room);
  goalX_ = -1;
  if (insert.empty() && start == end) return false;
  if (undoable) {
    Remember(false);
  } else {
    // Snapshots hold whole texts, so a later undo would wipe out this edit too; the history is
    // dropped instead.
    undo_.clear();
  }
  lastWasTyping_ = false;
  text_.replace(start, end - start, insert);
  anchor_ = caret_ = start + insert.size();
  return true;
}

// A negative start drops the selection at the caret, 0 with -1 selects everything, and other
// values are clamped: in 5 characters, 3 and 99 select from 3 to 5. A start above the end leaves
// the caret before the anchor.
void EditModel::Select(long start, long end) {
  goalX_ = -1;
  lastWasTyping_ = false;
  const long size = static_cast<long>(text_.size());
  if (start < 0) {
    anchor_ = caret_;
    return;
  }
  if (start == 0 && end == -1) {
    anchor_ = 0;
    caret_ = text_.size();
    return;
  }
  if (end < 0 || end > size) end = size;
  anchor_ = static_cast<size_t>(std::min(start, size));
  caret_ = static_cast<size_t>(end);
}

bool EditModel::DeleteRange(size_t start, size_t end) {
  if (start >= end) return false;
  Remember(false);
  text_.erase(start, end - start);
  anchor_ = caret_ = start;
  return true;
}

bool EditModel::TypeChar(wchar_t c, const TextLayout& layout) {
  goalX_ = -1;
  if (options_.readOnly) return false;
  if (c == L'\b' || c == 0x7F) {
    if (SelectionStart() != SelectionEnd()) return DeleteRange(SelectionStart(), SelectionEnd());
    // 0x7F deletes back to the start of a word: in "one two" with the caret at 7 it removes 4 to
    // 7. At 0 the range is empty and DeleteRange refuses it.
    const size_t from = c == 0x7F ? PreviousWord(caret_) : (caret_ > 0 ? caret_ - 1 : 0);
    (void)layout;  // backspace takes one character, even inside a cluster, as Windows does
    return DeleteRange(from, caret_);
  }
  if (c == L'\r' || c == L'\n') {
    if (!options_.multiline) return false;
    c = L'\r';
  } else if (c < 0x20 && c != L'\t') {
    return false;
  }
  const size_t room = options_.maxLength - std::min(options_.maxLength, text_.size() - (SelectionEnd() - SelectionStart()));
  if (room == 0) return false;
  Remember(true);
  const size_t start = SelectionStart();
  text_.replace(start, SelectionEnd() - start, 1, c);
  anchor_ = caret_ = start + 1;
  return true;
}

void EditModel::MoveCaret(size_t index, bool extend) {
  caret_ = std::min(index, text_.size());
  if (!extend) anchor_ = caret_;
  lastWasTyping_ = false;
}

size_t EditModel::PreviousStop(size_t index, const TextLayout& layout) const {
  // Moves at least one character, then on to the next index where the layout lets a caret stand,
  // so a cluster is passed as a whole.
  while (index > 0) {
    --index;
    if (layout.IsCaretStop(index)) break;
  }
  return index;
}

size_t EditModel::NextStop(size_t index, const TextLayout& layout) const {
  while (index < text_.size()) {
    ++index;
    if (layout.IsCaretStop(index)) break;
  }
  return index;
}

// Skips separators first and then the word: in "one two" it goes from 7 to 4, and from 4 to 0.
size_t EditModel::PreviousWord(size_t index) const {
  while (index > 0 && !IsWordChar(text_[index - 1])) --index;
  while (index > 0 && IsWordChar(text_[index - 1])) --index;
  return index;
}

size_t EditModel::NextWord(size_t index) const {
  while (index < text_.size() && IsWordChar(text_[index])) ++index;
  while (index < text_.size() && !IsWordChar(text_[index])) ++index;
  return index;
}

size_t EditModel::LineMove(int direction, const TextLayout& layout) {
  const auto& lines = layout.Lines();
  const size_t row = layout.LineOf(caret_);
  // The x position is set by the first of several vertical moves and then kept, so crossing a
  // short line does not shift the caret on the longer lines after it.
  if (goalX_ < 0) goalX_ = layout.CaretX(caret_);
  if (direction < 0 && row == 0) return 0;
  if (direction > 0 && row + 1 >= lines.size()) return text_.size();
  const LaidLine& target = lines[direction < 0 ? row - 1 : row + 1];
  return layout.IndexAt(goalX_, target.top + target.height / 2);
}

bool EditModel::KeyDown(unsigned key, KeyState keys, const TextLayout& layout) {
  const bool hasSelection = anchor_ != caret_;
  const auto& lines = layout.Lines();
  if (key != VK_UP && key != VK_DOWN) goalX_ = -1;
  switch (key) {
    case VK_LEFT:
      // Without Shift a selection collapses to its near edge and the caret goes no further, even
      // with Control.
      if (hasSelection && !keys.shift) {
        MoveCaret(SelectionStart(), false);
      } else {
        MoveCaret(keys.control ? PreviousWord(caret_) : PreviousStop(caret_, layout), keys.shift);
      }
      return false;
    case VK_RIGHT:
      if (hasSelection && !keys.shift) {
        MoveCaret(SelectionEnd(), false);
      } else {
        MoveCaret(keys.control ? NextWord(caret_) : NextStop(caret_, layout), keys.shift);
      }
      return false;
    case VK_HOME:
      MoveCaret(keys.control ? 0 : lines[layout.LineOf(caret_)].start, keys.shift);
      return false;
    case VK_END:
      MoveCaret(keys.control ? text_.size() : lines[layout.LineOf(caret_)].end, keys.shift);
      return false;
    case VK_UP:
    case VK_DOWN: {
      const int goal = goalX_;
      const size_t target = LineMove(key == VK_UP ? -1 : 1, layout);
      MoveCaret(target, keys.shift);
      goalX_ = goal < 0 ? goalX_ : goal;
      return false;
    }
    case VK_DELETE:
      if (options_.readOnly) return false;
      if (hasSelection) return DeleteRange(SelectionStart(), SelectionEnd());
      return DeleteRange(caret_, keys.control ? NextWord(caret_) : NextStop(caret_, layout));
    case 'A':
      if (keys.control) Select(0, -1);
      return false;
    case 'Z':
      return keys.control && !options_.readOnly && Undo();
    default:
      return false;
  }
}

void EditModel::Press(size_t index, bool extend) {
  goalX_ = -1;
  MoveCaret(index, extend);
}

void EditModel::DragTo(size_t index) { MoveCaret(index, true); }

void EditModel::SelectWordAt(size_t index) {
  goalX_ = -1;
  index = std::min(index, text_.size());
  size_t start = index;
  size_t end = index;
  if (index < text_.size() && IsWordChar(text_[index])) {
    while (start > 0 && IsWordChar(text_[start - 1])) --start;
    while (end < text_.size() && IsWordChar(text_[end])) ++end;
  } else if (index > 0 && IsWordChar(text_[index - 1])) {
    // The index is just behind a word, as at the end of the text, so that word is taken.
    start = PreviousWord(index);
  } else if (index < text_.size()) {
    end = index + 1;
  }
  anchor_ = start;
  caret_ = end;
}

bool EditModel::Undo() {
  if (undo_.empty()) return false;
  Snapshot last = std::move(undo_.back());
  undo_.pop_back();
  // Ends the typing run, so the next typed character saves a snapshot of its own.
  lastWasTyping_ = false;
  text_ = std::move(last.text);
  anchor_ = last.anchor;
  caret_ = last.caret;
  return true;
}

}  // namespace platform::text
