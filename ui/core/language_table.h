// The table of interface texts: language-table key to text. This holds what the controls read
// (tooltip texts by key); loading language files and theme overrides builds on it.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace ui {

class LanguageTable {
 public:
  static LanguageTable& Instance();

  // The text of the key; empty for an unknown key.
  std::wstring Text(const std::wstring& key) const;
  void SetText(const std::wstring& key, const std::wstring& text);
  void Clear();

 private:
  LanguageTable() = default;

  // The worker thread reads texts too.
  mutable std::mutex lock_;
  std::map<std::wstring, std::wstring> texts_;
};

}  // namespace ui
