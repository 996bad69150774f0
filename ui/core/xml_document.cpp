/*
 * Turns layout text into a flat array of element records whose offsets point into one shared,
 * modified copy of the text. LoadFile hands its bytes to LoadUtf8, which converts them for
 * LoadText, and LoadText copies the text and starts the recursive descent in ParseElement. That
 * descent calls ParseAttributes and ParseData, which overwrite delimiters and decode in place.
 * XmlNode later reads the same buffer, and its attribute scan relies on the exact pattern of
 * zeros, blanks and quotes that ParseAttributes leaves, so the two must change together.
 */
#include "ui/core/xml_document.h"

#include <shlwapi.h>
#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <limits>

#include "base/text_encoding.h"
#include "base/whole_file.h"

namespace ui {
namespace {

constexpr wchar_t kByteOrderMark = 0xFEFF;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// Up to this many characters of the text where a parse failed.
constexpr size_t kErrorLocationLength = 49;
// The record array grows by half its capacity plus this many records.
constexpr size_t kElementGrowth = 500;

// Hyphens and dots are not name characters, so a name scan stops at them.
bool IsNameChar(wchar_t c) { return std::iswalnum(static_cast<std::wint_t>(c)) || c == L'_' || c == L':'; }

struct Entity {
  std::wstring_view name;  // after the "&"
  wchar_t character;
};
constexpr Entity kEntities[] = {
    {L"amp;", L'&'}, {L"apos;", L'\''}, {L"lt;", L'<'}, {L"gt;", L'>'}, {L"quot;", L'"'},
};

}  // namespace

// ---- XmlNode

XmlNode::XmlNode(const XmlDocument* document, int32_t element) : element_(element), document_(document) {}

bool XmlNode::IsValid() const {
  // Release empties the record array, so a node kept across it turns invalid. After another load
  // the same number refers to a record of the new tree, while attribute offsets already cached in
  // the node still belong to the old text.
  return document_ && element_ > 0 && static_cast<uint32_t>(element_) < document_->elements_.size();
}

const wchar_t* XmlNode::Name() const {
  return IsValid() ? document_->TextAt(document_->elements_[element_].name) : L"";
}

const wchar_t* XmlNode::Data() const {
  return IsValid() ? document_->TextAt(document_->elements_[element_].data) : L"";
}

XmlNode XmlNode::FirstChild() const {
  if (!IsValid()) return XmlNode();
  // A link of 0 gives a node on the reserved record, which IsValid rejects, so the end of a chain
  // needs no test here.
  return XmlNode(document_, static_cast<int32_t>(document_->elements_[element_].firstChild));
}

XmlNode XmlNode::NextSibling() const {
  if (!IsValid()) return XmlNode();
  return XmlNode(document_, static_cast<int32_t>(document_->elements_[element_].nextSibling));
}

XmlNode XmlNode::Parent() const {
  if (!IsValid()) return XmlNode();
  return XmlNode(document_, static_cast<int32_t>(document_->elements_[element_].parent));
}

bool XmlNode::HasChildren() const { return IsValid() && document_->elements_[element_].firstChild != 0; }

int32_t XmlNode::AttributeCount() {
  if (!indexed_) IndexAttributes();
  return attributeCount_;
}

const wchar_t* XmlNode::AttributeName(int32_t index) {
  // The call to AttributeCount also fills attributes_, so it has to come before the array is read.
  if (index < 0 || index >= AttributeCount()) return L"";
  return document_->TextAt(attributes_[index].name);
}

const wchar_t* XmlNode::AttributeValue(int32_t index) {
  if (index < 0 || index >= AttributeCount()) return L"";
  return document_->TextAt(attributes_[index].value);
}

const wchar_t* XmlNode::AttributeValue(std::wstring_view name) {
  for (int32_t i = 0; i < AttributeCount(); ++i) {
    // The comparison is exact, case included. The parse keeps duplicate names, and the lowest
    // index wins here.
    if (name == AttributeName(i)) return AttributeValue(i);
  }
  return nullptr;
}

// The parse left each attribute as: name, zero, blanks, a double quote, the value, zero. All
// of them lie between the element's name and its data; nothing past the data is looked at.
void XmlNode::IndexAttributes() {
  // Set before the validity test, so an invalid node settles on a count of zero instead of being
  // scanned again.
  indexed_ = true;
  attributeCount_ = 0;
  if (!IsValid()) return;
  const XmlDocument::Element& element = document_->elements_[element_];
  const wchar_t* text = document_->text_.get();
  // For "<a x="1">t</a>" the name is at 1 and the data at 9. The scan passes the zero at 2, takes
  // the attribute name at 3, passes the zero at 4, finds the quote at 5 and stores the pair 3 and
  // 6. What remains before 9 is the ">", which has no quote after it and ends the loop.
  const size_t limit = element.data;
  size_t position = element.name;
  auto skipPastZero = [&] {
    while (position < limit && text[position] != L'\0') ++position;
    ++position;
  };
  auto skipBlanks = [&] {
    while (position < limit && text[position] <= L' ') ++position;
  };
  skipPastZero();
  while (position < limit && attributeCount_ < kMaxAttributes) {
    skipBlanks();
    if (position >= limit) break;
    const size_t name = position;
    skipPastZero();
    skipBlanks();
    if (position >= limit || text[position] != L'"') break;
    ++position;
    attributes_[attributeCount_++] = {static_cast<uint32_t>(name), static_cast<uint32_t>(position)};
    skipPastZero();
  }
}

// ---- XmlDocument

XmlNode XmlDocument::Root() const { return elements_.size() > 1 ? XmlNode(this, 1) : XmlNode(); }

void XmlDocument::Release() {
  text_.reset();
  length_ = 0;
  // Assigning a fresh vector gives the capacity back too, which clear() would not do.
  elements_ = std::vector<Element>();
}

bool XmlDocument::LoadText(const wchar_t* text) {
  // The old buffer goes first, so the argument must not point into this document's own text.
  Release();
  if (!text) text = L"";
  if (*text == kByteOrderMark) ++text;
  const size_t length = std::wcslen(text);
  // Offsets are 32-bit.
  if (length >= std::numeric_limits<uint32_t>::max()) {
    errorLocation_.clear();
    errorMessage_ = kXmlTextTooLong;
    return false;
  }
  // The extra cell holds the terminator. ParseElement may also write there: in "<a>t" the text of
  // the unclosed element ends at offset 4, which equals length_.
  text_ = std::make_unique<wchar_t[]>(length + 1);
  std::wmemcpy(text_.get(), text, length + 1);
  length_ = length;
  // Empty text parses successfully and leaves only record 0, so Root is then invalid.
  if (Parse()) return true;
  Release();
  return false;
}

bool XmlDocument::LoadUtf8(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  std::wstring wide;
  MultiByteToWide(std::string(bytes), wide, kUtf8CodePage);
  return LoadText(wide.c_str());
}

bool XmlDocument::LoadFile(const std::wstring& path, const std::wstring& baseFolder) {
  // The file errors below return before LoadText is reached, so the previous tree has to be
  // dropped here.
  Release();
  // The two strings are joined as they are, so baseFolder must end with a separator.
  const std::wstring fullPath = (!baseFolder.empty() && PathIsRelativeW(path.c_str())) ? baseFolder + path : path;
  HANDLE file =
      CreateFileW(fullPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailFile(kXmlErrorOpeningFile);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > kMaxFileBytes) {
    CloseHandle(file);
    return FailFile(kXmlFileTooLarge);
  }
  // Needs its own test, because Parse would accept an empty text as a success.
  if (size.QuadPart == 0) {
    CloseHandle(file);
    return FailFile(kXmlFileEmpty);
  }
  uint64_t read = 0;
  // Closes the handle.
  std::unique_ptr<char[]> bytes = ReadHandleFully(file, static_cast<uint64_t>(size.QuadPart), &read);
  if (!bytes) return FailFile(kXmlCouldNotReadFile);
  return LoadUtf8(std::string_view(bytes.get(), read));
}

bool XmlDocument::Parse() {
  elements_.clear();
  NewElement();  // record 0 is reserved: it means "none"
  errorMessage_.clear();
  errorLocation_.clear();
  size_t position = 0;
  return ParseElement(position, 0, 0);
}

uint32_t XmlDocument::NewElement() {
  // From an empty array this asks for 500 records, and from a capacity of 500 for 1250. Growth can
  // move the records, so callers hold indices, not references.
  if (elements_.size() == elements_.capacity()) elements_.reserve(elements_.capacity() * 3 / 2 + kElementGrowth);
  elements_.push_back(Element{});
  return static_cast<uint32_t>(elements_.size() - 1);
}

bool XmlDocument::TextMatches(size_t position, std::wstring_view expected) const {
  // Testing position first keeps the unsigned subtraction from wrapping around.
  if (position > length_ || length_ - position < expected.size()) return false;
  return std::wstring_view(text_.get() + position, expected.size()) == expected;
}

void XmlDocument::SkipBlanks(size_t& position) const {
  while (position < length_ && text_[position] <= L' ') ++position;
}

size_t XmlDocument::SkipPast(size_t position, std::wstring_view terminator) const {
  const size_t found = std::wstring_view(text_.get(), length_).find(terminator, position);
  // An unterminated comment or declaration runs to the end of the text.
  return found == std::wstring_view::npos ? length_ : found + terminator.size();
}

// Copies the location out of the text because LoadText frees the buffer after a failed parse. The
// copy stops early at a zero that the parse has already written.
bool XmlDocument::Fail(const wchar_t* message, size_t position) {
  errorMessage_ = message;
  errorLocation_.clear();
  for (size_t i = position; i < length_ && text_[i] != L'\0' && errorLocation_.size() < kErrorLocationLength; ++i) {
    errorLocation_.push_back(text_[i]);
  }
  return false;
}

bool XmlDocument::FailFile(const wchar_t* message) {
  errorMessage_ = message;
  errorLocation_.clear();
  return false;
}

// One level of sibling elements under `parent` (0 for the top level), `depth` levels deep.
// Elements at the top level and under the first element may be left without an end tag at the
// end of the text.
bool XmlDocument::ParseElement(size_t& position, uint32_t parent, int32_t depth) {
  // "<a><b>" therefore loads, while "<a><b><c>" fails, because the parent of "c" is record 2.
  const bool mayEndUnclosed = parent <= 1;
  uint32_t previous = 0;
  for (;;) {
    SkipBlanks(position);
    if (AtEnd(position)) {
      if (mayEndUnclosed) return true;
      return Fail(kXmlExpectedStartTag, position);
    }
    // Text is accepted only before an element's first child or comment; in "<a><b/>t</a>" the "t"
    // fails here.
    if (text_[position] != L'<') return Fail(kXmlExpectedStartTag, position);
    if (CharAt(position + 1) == L'/') return true;  // the caller's end tag

    text_[position++] = L'\0';
    if (CharAt(position) == L'!') {  // "<!" always starts a comment, which ends at "->"
      position = SkipPast(position, L"->");
      continue;
    }
    if (CharAt(position) == L'?') {
      position = SkipPast(position, L"?>");
      continue;
    }

    SkipBlanks(position);
    // The first element has depth 0, so depth 255 is the last one accepted.
    if (depth >= kMaxDepth) return Fail(kXmlNestedTooDeeply, position);
    const uint32_t element = NewElement();
    elements_[element].name = static_cast<uint32_t>(position);
    elements_[element].parent = parent;
    // Later siblings hang on the previous one and only the first on its parent. Record 0 is never
    // linked to, so it stays all zero.
    if (previous != 0) {
      elements_[previous].nextSibling = element;
    } else if (parent != 0) {
      elements_[parent].firstChild = element;
    }
    previous = element;

    const size_t nameStart = position;
    while (!AtEnd(position) && IsNameChar(text_[position])) ++position;
    const size_t nameEnd = position;
    if (AtEnd(position)) return Fail(kXmlErrorParsingElementName, position);

    if (!ParseAttributes(position)) return false;

    if (CharAt(position) == L'/' && CharAt(position + 1) == L'>') {
      // The "/" becomes the zero that makes the data an empty string, and its offset still bounds
      // the attribute scan.
      elements_[element].data = static_cast<uint32_t>(position);
      text_[position] = L'\0';
      position += 2;
    } else {
      if (CharAt(position) != L'>') return Fail(kXmlExpectedStartTagClosing, position);
      ++position;
      elements_[element].data = static_cast<uint32_t>(position);
      size_t dataEnd = position;
      ParseData(position, dataEnd, L'<');
      if (!AtEnd(position) && CharAt(position + 1) != L'/') {
        if (!ParseElement(position, element, depth + 1)) return false;
      }
      // Written only after the children are parsed, since dataEnd can be the very "<" that the
      // nested call must see.
      text_[dataEnd] = L'\0';
      if (AtEnd(position)) {
        if (!mayEndUnclosed) return Fail(kXmlExpectedEndTagStart, position);
      } else {
        // At "</".
        text_[position] = L'\0';
        position += 2;
        SkipBlanks(position);
        const std::wstring_view name(text_.get() + nameStart, nameEnd - nameStart);
        // This matches only a prefix. For "</ab>" against "a" it succeeds, and the test for ">"
        // below then rejects the tag.
        if (!TextMatches(position, name)) return Fail(kXmlUnmatchedClosingTag, position);
        position += name.size();
        SkipBlanks(position);
        if (CharAt(position) != L'>') return Fail(kXmlUnmatchedClosingTag, position);
        ++position;
      }
    }
    text_[nameEnd] = L'\0';
  }
}

bool XmlDocument::ParseAttributes(size_t& position) {
  // The element's name is ended later, once its "/" or ">" has been looked at.
  if (CharAt(position) == L'>' || CharAt(position) == L'/') return true;
  // SkipBlanks treats a zero as a blank, so it steps over this one.
  text_[position] = L'\0';
  SkipBlanks(position);
  for (;;) {
    if (AtEnd(position) || text_[position] == L'/' || text_[position] == L'>') return true;
    const size_t nameEnd = [&] {
      size_t end = position;
      while (!AtEnd(end) && IsNameChar(text_[end])) ++end;
      return end;
    }();
    position = nameEnd;
    SkipBlanks(position);
    if (CharAt(position) != L'=') return Fail(kXmlErrorParsingAttributes, position);
    // The blank first: when the name ends right at "=", the zero that ends it goes there.
    text_[position] = L' ';
    text_[nameEnd] = L'\0';
    ++position;
    SkipBlanks(position);
    if (CharAt(position) != L'"') return Fail(kXmlExpectedAttributeValue, position);
    ++position;
    size_t valueEnd = position;
    ParseData(position, valueEnd, L'"');
    if (AtEnd(position)) return Fail(kXmlErrorParsingAttributeString, position);
    // The old closing quote would otherwise be taken for the start of the next name by
    // IndexAttributes. In "<a x="&lt;">" the decoded "<" stays at 6, the zero goes to 7, and the
    // quote at 10 turns blank like 8 and 9.
    if (valueEnd < position) text_[position] = L' ';  // decoding shortened the value
    text_[valueEnd] = L'\0';
    ++position;
    SkipBlanks(position);
  }
}

void XmlDocument::ParseData(size_t& position, size_t& end, wchar_t stop) {
  // Writing in place works because out never passes position: each entity is longer than its one
  // character.
  size_t out = position;
  while (!AtEnd(position) && text_[position] != stop) {
    const wchar_t c = text_[position];
    if (c == L'&') {
      const Entity* entity = nullptr;
      for (const Entity& candidate : kEntities) {
        if (TextMatches(position + 1, candidate.name)) entity = &candidate;
      }
      // An unknown entity keeps its "&" and the rest is copied as ordinary text. Decoded output is
      // not read again, so "&amp;lt;" gives "&lt;".
      text_[out++] = entity ? entity->character : L'&';
      position += entity ? entity->name.size() + 1 : 1;
      continue;
    }
    text_[out++] = c;
    ++position;
    // Only a space starts the collapse. A space, newline and space become one space, but a newline
    // followed by two spaces keeps the newline and one space.
    if (c == L' ' && !preserveWhitespace_) {
      while (!AtEnd(position) && text_[position] <= L' ') ++position;
    }
  }
  // The room that decoding freed.
  for (size_t i = out; i < position; ++i) text_[i] = L' ';
  end = out;
}

}  // namespace ui
