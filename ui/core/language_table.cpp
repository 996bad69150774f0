#include "ui/core/language_table.h"

namespace ui {

LanguageTable& LanguageTable::Instance() {
  static LanguageTable table;
  return table;
}

std::wstring LanguageTable::Text(const std::wstring& key) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = texts_.find(key);
  return found == texts_.end() ? std::wstring() : found->second;
}

void LanguageTable::SetText(const std::wstring& key, const std::wstring& text) {
  std::lock_guard<std::mutex> guard(lock_);
  texts_[key] = text;
}

void LanguageTable::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  texts_.clear();
}

}  // namespace ui
