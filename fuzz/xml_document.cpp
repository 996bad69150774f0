// Fuzzes the layout parser with UTF-8 text, as a replaced resource archive could hand it over,
// then walks the whole element tree and every attribute of a successful parse. Every other
// input keeps whitespace (as the layout builder does).
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string_view>
#include <vector>

#include "ui/core/xml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ui::XmlDocument document;
  document.SetPreserveWhitespace(size % 2 == 0);
  if (!document.LoadUtf8(std::string_view(reinterpret_cast<const char*>(data), size))) {
    if (document.ErrorMessage().empty() || document.ErrorLocation().size() > 49) __builtin_trap();
    return 0;
  }
  size_t characters = 0;
  std::vector<ui::XmlNode> pending{document.Root()};
  while (!pending.empty()) {
    ui::XmlNode node = pending.back();
    pending.pop_back();
    for (; node.IsValid(); node = node.NextSibling()) {
      characters += std::wcslen(node.Name()) + std::wcslen(node.Data());
      for (int32_t i = 0; i < node.AttributeCount(); ++i) {
        characters += std::wcslen(node.AttributeName(i)) + std::wcslen(node.AttributeValue(i));
      }
      if (node.HasChildren()) pending.push_back(node.FirstChild());
    }
  }
  // Everything read lies inside the text.
  if (characters > 4 * (size + 1)) __builtin_trap();
  return 0;
}
