// The table of interface texts: text key (such as "STRING_START_GAME") to the text of the
// current language, read from one language file, plus the overrides that the theme
// configuration supplies. Windows and controls ask for texts by key; the update engine on the
// worker thread asks for the texts of its error and question boxes.
//
// Threads: loaded on the UI thread, read on any thread. The texts are an immutable snapshot
// behind a shared pointer; a load or an override builds a new snapshot and swaps it in under
// the lock, so a reader always sees one whole language, and a reader that holds a snapshot
// keeps it however often the table is reloaded meanwhile. Readers get copies.
//
// The language file: UTF-8, one entry per line, key, "=" and text, blanks around both allowed
// ("STRING_CONFIRM = CONFIRM"). Lines without exactly one run of "=" between a key and a text
// (blanks alone are no key or text), and lines whose key holds ";" (comments begin with ";"),
// are ignored. The two-character
// sequences "\r" and "\n" in a text stand for a carriage return and a line feed; they are
// turned into those when a text is read out. A leading byte-order mark is skipped; a line may
// be of any length.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// One loaded language: the texts of its file and the overrides written after the load.
struct LanguageTexts {
  std::map<std::wstring, std::wstring> strings;
  std::map<std::wstring, std::wstring> overrides;

  // The text of a key the file defines (its override when there is one), with "\r" and "\n"
  // turned into CR and LF; "" for an empty key or one the file does not define.
  std::wstring Text(const std::wstring& key) const;
  // The same for a UTF-8 key, as UTF-8.
  std::string TextUtf8(const std::string& key) const;
};

class LanguageTable {
 public:
  // The process's table, created empty on first use.
  static LanguageTable& Instance();

  LanguageTable();
  LanguageTable(const LanguageTable&) = delete;
  LanguageTable& operator=(const LanguageTable&) = delete;

  // Replace the texts (and drop the overrides). LoadFile is false, leaving the table empty,
  // when the file cannot be opened. LoadMemory takes the bytes of a file read from the
  // resource archive; it is always true.
  bool LoadFile(const std::wstring& path);
  bool LoadMemory(std::string_view bytes);
  // Adds the entries of already split lines (a key again replaces its text); false when the
  // list is empty.
  bool ParseLines(const std::vector<std::wstring>& lines);
  // Replaces the text of a key for as long as the loaded language stays (the theme
  // configuration writes its overrides again after every load).
  void SetOverride(const std::wstring& key, const std::wstring& text);
  // Empties texts and overrides.
  void Clear();

  std::wstring Text(const std::wstring& key) const;
  std::string TextUtf8(const std::string& key) const;
  // The texts as they are now, for several lookups that belong together.
  std::shared_ptr<const LanguageTexts> Snapshot() const;
  // Whether no language file has been loaded (or its texts were cleared).
  bool IsEmpty() const;

  // The code of the language the UI shows ("en", "vi", ...); "" until one is set.
  std::wstring Language() const;
  void SetLanguage(const std::wstring& code);
  // Whether that language is written right to left (see text_direction.h); read while painting.
  bool IsRightToLeft() const { return rightToLeft_.load(std::memory_order_relaxed); }

 private:
  void Publish(std::shared_ptr<const LanguageTexts> texts);

  // Serialises the writers (UI thread) through copy, change and publish.
  std::mutex writeLock_;
  // Guards the pointer and the language code, never held while texts are looked up.
  mutable std::mutex lock_;
  std::shared_ptr<const LanguageTexts> texts_;
  std::wstring language_;
  std::atomic<bool> rightToLeft_{false};
};

// The reading rules of a language file, as the table applies them.
// Removes blanks and every character below 30 (tab, CR and LF included) at both ends.
std::wstring TrimLanguageText(std::wstring_view text);
// The file's lines: split at every LF and every zero byte, converted from UTF-8 (invalid
// sequences become replacement characters), trimmed, empty ones dropped. A leading byte-order
// mark is skipped.
std::vector<std::wstring> SplitLanguageLines(std::string_view bytes);
// The key and text of an entry line; false for a line the table ignores.
bool ParseLanguageLine(std::wstring_view line, std::wstring& key, std::wstring& text);

}  // namespace ui
