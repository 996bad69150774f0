// Fuzzes the language table with a language file's bytes, as the resource archive or the disk
// hands them over, and reads back every text it took.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/core/language_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ui::LanguageTable table;
  table.LoadMemory(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto texts = table.Snapshot();
  for (const auto& [key, text] : texts->strings) {
    // Reading out only shortens a text ("\r" and "\n" become one character).
    if (key.empty() || text.empty() || table.Text(key).size() > text.size()) __builtin_trap();
  }
  table.TextUtf8("STRING_CONFIRM");
  return 0;
}
