// The framework's own small XML reader for layout files.
//
// `XmlDocument` takes the whole text as one wide buffer and parses it in place: names,
// attribute values and element text are cut out of the buffer by writing terminating zeros into
// it, and entities are decoded where they stand. The element tree is an array of small index
// records; `XmlNode` is a light handle to one of them that indexes the element's attributes on
// first use. It accepts the subset of XML that layouts are written in: elements, attributes in
// double quotes, the five predefined entities, comments and processing instructions, text
// content. There is no namespace, no character reference, no CDATA section, no DTD.
//
// A layout is outside input (an external "resources.zip" replaces the carried one): every scan
// is bounded by the text's length, nesting is capped, and a failed parse leaves nothing behind
// but its message. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class XmlDocument;

// Why a load failed, as `XmlDocument::ErrorMessage` tells it.
inline constexpr wchar_t kXmlErrorOpeningFile[] = L"Error opening file";
inline constexpr wchar_t kXmlFileEmpty[] = L"File is empty";
inline constexpr wchar_t kXmlFileTooLarge[] = L"File too large";
inline constexpr wchar_t kXmlCouldNotReadFile[] = L"Could not read file";
inline constexpr wchar_t kXmlExpectedStartTag[] = L"Expected start tag";
inline constexpr wchar_t kXmlErrorParsingElementName[] = L"Error parsing element name";
inline constexpr wchar_t kXmlExpectedStartTagClosing[] = L"Expected start-tag closing";
inline constexpr wchar_t kXmlExpectedEndTagStart[] = L"Expected end-tag start";
inline constexpr wchar_t kXmlUnmatchedClosingTag[] = L"Unmatched closing tag";
inline constexpr wchar_t kXmlErrorParsingAttributes[] = L"Error while parsing attributes";
inline constexpr wchar_t kXmlExpectedAttributeValue[] = L"Expected attribute value";
inline constexpr wchar_t kXmlErrorParsingAttributeString[] = L"Error while parsing attribute string";
inline constexpr wchar_t kXmlNestedTooDeeply[] = L"Elements nested too deeply";
inline constexpr wchar_t kXmlTextTooLong[] = L"Text too long";

// One element of a loaded document. Valid while its document stays loaded; an invalid node
// (element 0) answers empty texts and invalid nodes.
class XmlNode {
 public:
  // Attributes past this many are not visible.
  static constexpr int32_t kMaxAttributes = 64;

  XmlNode() = default;
  XmlNode(const XmlDocument* document, int32_t element);

  bool IsValid() const;
  int32_t element() const { return element_; }

  const wchar_t* Name() const;
  // The element's text content ("" for an element closed with "/>").
  const wchar_t* Data() const;
  XmlNode FirstChild() const;
  XmlNode NextSibling() const;
  XmlNode Parent() const;
  bool HasChildren() const;

  // The attributes in document order; an index past the count gives "".
  int32_t AttributeCount();
  const wchar_t* AttributeName(int32_t index);
  const wchar_t* AttributeValue(int32_t index);
  // The value of the first attribute of that name; null when the element has none.
  const wchar_t* AttributeValue(std::wstring_view name);

  // Fills the attribute pairs from the parsed text (done on the first attribute question).
  void IndexAttributes();

 private:
  struct AttributePair {
    uint32_t name;
    uint32_t value;
  };

  int32_t element_ = 0;
  int32_t attributeCount_ = 0;
  bool indexed_ = false;
  AttributePair attributes_[kMaxAttributes] = {};
  const XmlDocument* document_ = nullptr;
};

class XmlDocument {
 public:
  // A layout file is read whole and may not be larger.
  static constexpr uint64_t kMaxFileBytes = 4 * 1024 * 1024;
  // Elements nested deeper than this fail the parse (the parser recurses per level).
  static constexpr int32_t kMaxDepth = 256;

  XmlDocument() = default;
  ~XmlDocument() = default;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Copies the zero-terminated text and parses it. A leading byte-order mark is skipped.
  bool LoadText(const wchar_t* text);
  // Parses UTF-8 bytes (up to the first zero byte; a leading byte-order mark is dropped and
  // invalid sequences become replacement characters), e.g. a layout read from the archive.
  bool LoadUtf8(std::string_view bytes);
  // Reads and parses a UTF-8 file of at most kMaxFileBytes. A relative path is taken
  // relative to `baseFolder` when one is given (the framework's resource root).
  bool LoadFile(const std::wstring& path, const std::wstring& baseFolder = std::wstring());
  // Frees the text and the element records; the last error stays readable.
  void Release();

  // When false (the default), a run of blanks and control characters after a blank in text
  // or attribute values collapses into that blank. The layout builder keeps whitespace.
  void SetPreserveWhitespace(bool preserve) { preserveWhitespace_ = preserve; }
  bool preserveWhitespace() const { return preserveWhitespace_; }

  // The first element of the text (record 1); invalid when the text held none.
  XmlNode Root() const;
  // Records in use, the reserved record 0 included.
  uint32_t ElementCount() const { return static_cast<uint32_t>(elements_.size()); }

  // Why the last load failed ("" after a successful one), and up to 49 characters of the text
  // where it failed ("" for file errors).
  const std::wstring& ErrorMessage() const { return errorMessage_; }
  const std::wstring& ErrorLocation() const { return errorLocation_; }

 private:
  friend class XmlNode;

  // Offsets into the text and indices into the records; 0 means none.
  struct Element {
    uint32_t name;
    uint32_t firstChild;
    uint32_t nextSibling;
    uint32_t parent;
    uint32_t data;
  };

  bool Parse();
  bool ParseElement(size_t& position, uint32_t parent, int32_t depth);
  bool ParseAttributes(size_t& position);
  // Decodes text up to `stop` or the end in place; `end` receives the end of what was written.
  void ParseData(size_t& position, size_t& end, wchar_t stop);

  uint32_t NewElement();
  bool AtEnd(size_t position) const { return position >= length_; }
  // The character at the position, 0 at or past the end.
  wchar_t CharAt(size_t position) const { return position < length_ ? text_[position] : L'\0'; }
  bool TextMatches(size_t position, std::wstring_view expected) const;
  void SkipBlanks(size_t& position) const;
  size_t SkipPast(size_t position, std::wstring_view terminator) const;
  bool Fail(const wchar_t* message, size_t position);
  bool FailFile(const wchar_t* message);
  const wchar_t* TextAt(uint32_t offset) const { return text_.get() + offset; }

  std::unique_ptr<wchar_t[]> text_;
  size_t length_ = 0;
  std::vector<Element> elements_;
  std::wstring errorMessage_;
  std::wstring errorLocation_;
  bool preserveWhitespace_ = false;
};

}  // namespace ui
