/*
 * Parses language files into maps and answers lookups from them. Bytes pass through
 * `SplitLanguageLines` and `ParseLanguageLine` into a new `LanguageTexts`, which `Publish` swaps
 * in; a lookup takes a `Snapshot` and searches it without a lock. Methods that change texts hold
 * `writeLock_` from start to publish, so that two changes cannot lose each other's entries.
 * `lock_` is taken inside it, just for the pointer, and that order must be kept.
 */
#include "ui/core/language_table.h"

#include <algorithm>
#include <utility>

#include "base/text_encoding.h"
#include "base/whole_file.h"
#include "ui/core/text_direction.h"

namespace ui {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr wchar_t kSeparator = L'=';
constexpr wchar_t kCommentMark = L';';

bool IsTrimmed(wchar_t c) { return c == L' ' || c < 30; }

// Replaces every occurrence of `from` in place, left to right.
template <class String>
void ReplaceAll(String& text, const typename String::value_type* from, typename String::value_type to) {
  const String pattern(from);
  // The search resumes behind the character just inserted, so a replacement is not examined again.
  for (size_t at = text.find(pattern); at != String::npos; at = text.find(pattern, at + 1)) {
    text.replace(at, pattern.size(), 1, to);
  }
}

// The escaped line ends of a text become real ones: every "\r", then every "\n".
template <class String>
String WithLineEnds(String text) {
  using Char = typename String::value_type;
  // Built character by character so that the same code serves wide and UTF-8 strings.
  const Char carriageReturn[] = {Char('\\'), Char('r'), Char(0)};
  const Char lineFeed[] = {Char('\\'), Char('n'), Char(0)};
  ReplaceAll(text, carriageReturn, Char('\r'));
  ReplaceAll(text, lineFeed, Char('\n'));
  return text;
}

// The file's text for a key, its override preferred; null for a key the file lacks.
const std::wstring* FindText(const LanguageTexts& texts, const std::wstring& key) {
  if (key.empty()) return nullptr;
  const auto found = texts.strings.find(key);
  if (found == texts.strings.end()) return nullptr;
  // Looked up only after the file's own entry was found: an override for a key that the file lacks
  // has no effect.
  const auto replaced = texts.overrides.find(key);
  return replaced != texts.overrides.end() ? &replaced->second : &found->second;
}

void AddLines(LanguageTexts& texts, const std::vector<std::wstring>& lines) {
  std::wstring key;
  std::wstring text;
  for (const std::wstring& line : lines) {
    // A key that occurs twice keeps its last text. Ignored lines leave the map alone.
    if (ParseLanguageLine(line, key, text)) texts.strings[key] = text;
  }
}

std::shared_ptr<const LanguageTexts> TextsOfFile(std::string_view bytes) {
  auto texts = std::make_shared<LanguageTexts>();
  AddLines(*texts, SplitLanguageLines(bytes));
  return texts;
}

}  // namespace

std::wstring LanguageTexts::Text(const std::wstring& key) const {
  const std::wstring* text = FindText(*this, key);
  return text ? WithLineEnds(*text) : std::wstring();
}

std::string LanguageTexts::TextUtf8(const std::string& key) const {
  if (key.empty()) return std::string();
  const std::wstring* text = FindText(*this, WideFromMultiByte(key, kUtf8CodePage));
  // Line ends are replaced after the conversion, which is sound because the backslash, "r" and "n"
  // are ASCII and cannot occur inside a multi-byte UTF-8 sequence.
  return text ? WithLineEnds(MultiByteFromWide(*text, kUtf8CodePage)) : std::string();
}

LanguageTable& LanguageTable::Instance() {
  static LanguageTable table;
  return table;
}

LanguageTable::LanguageTable() : texts_(std::make_shared<LanguageTexts>()) {}

bool LanguageTable::LoadFile(const std::wstring& path) {
  // Held during the file read as well; readers go on with the old texts, since they take just
  // `lock_`.
  std::lock_guard<std::mutex> writer(writeLock_);
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    Publish(std::make_shared<LanguageTexts>());
    return false;
  }
  Publish(TextsOfFile(bytes));
  return true;
}

bool LanguageTable::LoadMemory(std::string_view bytes) {
  std::lock_guard<std::mutex> writer(writeLock_);
  Publish(TextsOfFile(bytes));
  return true;
}

bool LanguageTable::ParseLines(const std::vector<std::wstring>& lines) {
  if (lines.empty()) return false;
  std::lock_guard<std::mutex> writer(writeLock_);
  // Changes a copy that includes the overrides, because readers may still hold the published
  // texts.
  auto texts = std::make_shared<LanguageTexts>(*Snapshot());
  AddLines(*texts, lines);
  Publish(std::move(texts));
  return true;
}

void LanguageTable::SetOverride(const std::wstring& key, const std::wstring& text) {
  std::lock_guard<std::mutex> writer(writeLock_);
  auto texts = std::make_shared<LanguageTexts>(*Snapshot());
  texts->overrides[key] = text;
  Publish(std::move(texts));
}

void LanguageTable::Clear() {
  std::lock_guard<std::mutex> writer(writeLock_);
  Publish(std::make_shared<LanguageTexts>());
}

// The temporary snapshot lives until the end of the statement, long enough for the text to be
// copied out.
std::wstring LanguageTable::Text(const std::wstring& key) const { return Snapshot()->Text(key); }

std::string LanguageTable::TextUtf8(const std::string& key) const { return Snapshot()->TextUtf8(key); }

std::shared_ptr<const LanguageTexts> LanguageTable::Snapshot() const {
  std::lock_guard<std::mutex> guard(lock_);
  return texts_;
}

bool LanguageTable::IsEmpty() const { return Snapshot()->strings.empty(); }

std::wstring LanguageTable::Language() const {
  std::lock_guard<std::mutex> guard(lock_);
  return language_;
}

// Records the code and the writing direction but loads no texts. The direction is atomic so that
// painting can read it without the lock.
void LanguageTable::SetLanguage(const std::wstring& code) {
  std::lock_guard<std::mutex> guard(lock_);
  language_ = code;
  rightToLeft_.store(IsRightToLeftLanguage(code), std::memory_order_relaxed);
}

void LanguageTable::Publish(std::shared_ptr<const LanguageTexts> texts) {
  std::shared_ptr<const LanguageTexts> previous;
  {
    std::lock_guard<std::mutex> guard(lock_);
    previous = std::exchange(texts_, std::move(texts));
  }
  // The old texts go here, outside the lock, unless a reader still holds them.
}

std::wstring TrimLanguageText(std::wstring_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  return std::wstring(text.substr(begin, end - begin));
}

std::vector<std::wstring> SplitLanguageLines(std::string_view bytes) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  std::vector<std::wstring> lines;
  std::wstring wide;
  while (!bytes.empty()) {
    // The explicit length 2 keeps the zero byte in the search set; without it the set would end
    // after the line feed. The CR of a CRLF line end goes in the trim below.
    const size_t end = bytes.find_first_of(std::string_view("\n\0", 2));
    const std::string_view piece = bytes.substr(0, end);
    MultiByteToWide(std::string(piece), wide, kUtf8CodePage);
    std::wstring line = TrimLanguageText(wide);
    if (!line.empty()) lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

bool ParseLanguageLine(std::wstring_view line, std::wstring& key, std::wstring& text) {
  // The pieces between runs of "=", empty ones dropped: only key and text may be left.
  std::wstring_view pieces[2];
  size_t count = 0;
  size_t at = 0;
  while (at < line.size()) {
    // Without a further "=" the piece runs to the end of the line, and the step to `end + 1` then
    // ends the loop. "A==B" gives "A", an empty piece that is dropped, and "B".
    const size_t end = std::min(line.find(kSeparator, at), line.size());
    if (end > at) {
      // A third piece, as in "A=B=C", rejects the line.
      if (count == 2) return false;
      pieces[count++] = line.substr(at, end - at);
    }
    at = end + 1;
  }
  if (count != 2) return false;
  // Blanks alone before or after the "=" are nothing there either.
  std::wstring parsedKey = TrimLanguageText(pieces[0]);
  std::wstring parsedText = TrimLanguageText(pieces[1]);
  // Only the key is searched for ";", so "A = x;y" is an entry with the text "x;y".
  if (parsedKey.empty() || parsedText.empty() || parsedKey.find(kCommentMark) != std::wstring::npos) return false;
  // Written only on success: a rejected line leaves the caller's strings as they were.
  key = std::move(parsedKey);
  text = std::move(parsedText);
  return true;
}

}  // namespace ui
