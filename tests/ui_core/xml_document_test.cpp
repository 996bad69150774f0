/*
 * Checks the XML parser through the trees it builds and the errors it reports. Valid texts go
 * through Parsed and Dump, which flatten the tree into one line that a table can state; failing
 * texts are loaded directly, so that message, location and the empty tree can each be checked.
 * Further tests pin the limits on depth, attributes, location length and file size, the numbering
 * of element records, and the reuse of one document for several loads. The last tests feed UTF-8
 * bytes and files.
 */
#include "ui/core/xml_document.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/file_bytes.h"

namespace {

using ui::XmlDocument;
using ui::XmlNode;

// The tree as one line: name, attributes in brackets, text in quotes, children in braces.
std::wstring Dump(XmlNode node) {
  // The loop walks the siblings and the recursion the children, so passing the first top-level
  // node prints them all: "<a/><b/>" gives "a b". An invalid node gives an empty string.
  std::wstring out;
  for (; node.IsValid(); node = node.NextSibling()) {
    if (!out.empty()) out += L" ";
    out += node.Name();
    if (node.AttributeCount() > 0) {
      out += L"[";
      for (int32_t i = 0; i < node.AttributeCount(); ++i) {
        if (i > 0) out += L",";
        out += node.AttributeName(i) + std::wstring(L"=") + node.AttributeValue(i);
      }
      out += L"]";
    }
    // The text is read without a null check, so Data() has to return a terminated string even for
    // an element that has no text.
    if (*node.Data() != L'\0') out += L"'" + std::wstring(node.Data()) + L"'";
    if (node.HasChildren()) out += L"{" + Dump(node.FirstChild()) + L"}";
  }
  return out;
}

// A failed load comes back as a "failed: ..." string, so a table mismatch shows the parser's
// reason instead of an empty tree.
std::wstring Parsed(const wchar_t* text, bool preserveWhitespace = true) {
  XmlDocument document;
  document.SetPreserveWhitespace(preserveWhitespace);
  if (!document.LoadText(text)) return L"failed: " + document.ErrorMessage() + L" at " + document.ErrorLocation();
  return Dump(document.Root());
}

// The entity case shows what stays undecoded: the five named entities become characters, while a
// numeric reference, "&amp" without its semicolon and an unknown name are kept as written.
TEST(XmlDocument, ParsesTheSyntaxLayoutsAreWrittenIn) {
  struct Case {
    const wchar_t* text;
    const wchar_t* tree;
  } cases[] = {
      {L"<a/>", L"a"},
      {L"<a></a>", L"a"},
      {L"< a >text</ a >", L"a'text'"},
      {L"<Window size=\"1340,750\" caption=\"0,0,0,30\"><VBox><Button name=\"btn_game\"/></VBox></Window>",
       L"Window[size=1340,750,caption=0,0,0,30]{VBox{Button[name=btn_game]}}"},
      {L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a -- comment -->\n<a><!-- between --><b/>\n<c/></a>",
       L"a{b c}"},
      // A name that ends right at "=" is still ended; blanks around "=" are fine.
      {L"<a b=\"1\" c = \"2\" d= \"3\"/>", L"a[b=1,c=2,d=3]"},
      {L"<a b=\"1\"c=\"2\"/>", L"a[b=1,c=2]"},
      {L"<ns:tag_1 x:y=\"v\"/>", L"ns:tag_1[x:y=v]"},
      {L"<a v=\"file='../public/bk_shadow.png' corner='30,30,30,30'\"/>",
       L"a[v=file='../public/bk_shadow.png' corner='30,30,30,30']"},
      {L"<a v=\"&quot;&amp;&lt;&gt;&apos;\" w=\"&#65; &amp &x;\">t&amp;x</a>", L"a[v=\"&<>',w=&#65; &amp &x;]'t&x'"},
      // Decoding shortens a value; the next attribute is found all the same.
      {L"<a b=\"&amp;&amp;\" c=\"x\"/>", L"a[b=&&,c=x]"},
      {L"<a>hello<b/></a>", L"a'hello'{b}"},
      {L"<a>&lt;hello&gt;<b/></a>", L"a'<hello>'{b}"},
      {L"<a></a   >", L"a"},
      {L"<a/><b/>", L"a b"},
      // The top level and the first element may stay open at the end of the text.
      {L"<root><a/>", L"root{a}"},
      {L"<root><a>text", L"root{a'text'}"},
      {L"<a>text", L"a'text'"},
      // An unterminated comment or declaration runs to the end of the text.
      {L"<a/><!-- never closed", L"a"},
      {L"<a><!-- never closed", L"a"},
      {L"<a/><?never closed", L"a"},
      {L"<!-- only a comment -->", L""},
      {L"", L""},
      // A byte-order mark is skipped.
      {L"\xFEFF<a/>", L"a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.text), c.tree) << c.text;
}

// Collapsing turns a run of blanks, tabs or line breaks into one space, in attribute values and in
// text alike: "p \n\n q" becomes "p q".
TEST(XmlDocument, CollapsesWhitespaceOnlyWhenAsked) {
  const wchar_t* text = L"<a v=\"x  \t y\">p \n\n q</a>";
  EXPECT_EQ(Parsed(text, true), L"a[v=x  \t y]'p \n\n q'");
  EXPECT_EQ(Parsed(text, false), L"a[v=x y]'p q'");
}

// The location is the rest of the text from where parsing stopped, empty if the text ran out. For
// "<a></ab>" the name "a" matches and the missing ">" is noticed at "b>"; for "<abc></ab>" the
// name itself does not match, so the location stays at its start, "ab>".
TEST(XmlDocument, FailuresSayWhyAndWhere) {
  struct Case {
    const wchar_t* text;
    const wchar_t* message;
    const wchar_t* location;
  } cases[] = {
      {L"text", ui::kXmlExpectedStartTag, L"text"},
      {L"<a/>junk", ui::kXmlExpectedStartTag, L"junk"},
      {L"<a>text<b/>tail</a>", ui::kXmlExpectedStartTag, L"tail</a>"},
      {L"<root><a><b/>", ui::kXmlExpectedStartTag, L""},
      {L"<abc", ui::kXmlErrorParsingElementName, L""},
      {L"<a b=\"1\"", ui::kXmlExpectedStartTagClosing, L""},
      {L"<a b=\"1\" / >", ui::kXmlExpectedStartTagClosing, L"/ >"},
      {L"<root><a><b>text", ui::kXmlExpectedEndTagStart, L""},
      {L"<a>x</b>", ui::kXmlUnmatchedClosingTag, L"b>"},
      {L"<a></ab>", ui::kXmlUnmatchedClosingTag, L"b>"},
      {L"<abc></ab>", ui::kXmlUnmatchedClosingTag, L"ab>"},
      {L"<a></a", ui::kXmlUnmatchedClosingTag, L""},
      {L"<a b/>", ui::kXmlErrorParsingAttributes, L"/>"},
      {L"<a x-y=\"1\"/>", ui::kXmlErrorParsingAttributes, L"-y=\"1\"/>"},
      {L"<a x.y=\"1\"/>", ui::kXmlErrorParsingAttributes, L".y=\"1\"/>"},
      {L"<a b", ui::kXmlErrorParsingAttributes, L""},
      {L"<a b='1'/>", ui::kXmlExpectedAttributeValue, L"'1'/>"},
      {L"<a =x/>", ui::kXmlExpectedAttributeValue, L"x/>"},
      {L"<a b=", ui::kXmlExpectedAttributeValue, L""},
      {L"<a b=\"1", ui::kXmlErrorParsingAttributeString, L""},
  };
  for (const Case& c : cases) {
    XmlDocument document;
    EXPECT_FALSE(document.LoadText(c.text)) << c.text;
    EXPECT_EQ(document.ErrorMessage(), c.message) << c.text;
    EXPECT_EQ(document.ErrorLocation(), c.location) << c.text;
    EXPECT_FALSE(document.Root().IsValid()) << "no partial tree: " << c.text;
  }
}

// The parse stops at the first of 100 x characters, which leaves more text than the location can
// take; the first 49 are kept.
TEST(XmlDocument, TheErrorLocationHoldsAtMost49Characters) {
  XmlDocument document;
  const std::wstring tail(100, L'x');
  EXPECT_FALSE(document.LoadText((L"<a/>" + tail).c_str()));
  EXPECT_EQ(document.ErrorLocation(), tail.substr(0, 49));
}

TEST(XmlDocument, NestingIsCappedAt256Levels) {
  auto nested = [](int levels) {
    std::wstring text;
    for (int i = 0; i < levels; ++i) text += L"<e>";
    for (int i = 0; i < levels; ++i) text += L"</e>";
    return text;
  };
  XmlDocument document;
  EXPECT_TRUE(document.LoadText(nested(XmlDocument::kMaxDepth).c_str()));
  // The count includes record 0, which precedes the first element, hence one more than the number
  // of elements.
  EXPECT_EQ(document.ElementCount(), static_cast<uint32_t>(XmlDocument::kMaxDepth) + 1);
  EXPECT_FALSE(document.LoadText(nested(XmlDocument::kMaxDepth + 1).c_str()));
  EXPECT_EQ(document.ErrorMessage(), ui::kXmlNestedTooDeeply);
  // Far deeper than any stack would allow for a recursive parser without the cap.
  EXPECT_FALSE(document.LoadText(nested(200000).c_str()));
  EXPECT_EQ(document.ErrorMessage(), ui::kXmlNestedTooDeeply);
}

// Records are numbered in document order: Window 1, Box 2, Label 3. The declaration takes no
// number, and the first element has no valid parent although record 0 comes before it.
TEST(XmlDocument, TheFirstElementIsRecordOneAndItsFirstChildRecordTwo) {
  XmlDocument document;
  ASSERT_TRUE(document.LoadText(L"<?xml version=\"1.0\"?><Window><Box/><Label/></Window>"));
  XmlNode root = document.Root();
  EXPECT_EQ(root.element(), 1);
  EXPECT_EQ(root.FirstChild().element(), 2);
  EXPECT_EQ(root.FirstChild().NextSibling().element(), 3);
  EXPECT_EQ(root.FirstChild().Parent().element(), 1);
  EXPECT_FALSE(root.NextSibling().IsValid());
  EXPECT_FALSE(root.Parent().IsValid());
}

// Attributes beyond the cap do not fail the load, they are just not visible. Indexes 0 to 63 work;
// an index out of range gives an empty string, but a lookup by name gives null, so a caller by
// name has to check. "n65" is in the text and still not found, as it lies past the cap.
TEST(XmlDocument, AnElementShowsItsFirst64Attributes) {
  std::wstring text = L"<a";
  for (int i = 0; i < 70; ++i) text += L" n" + std::to_wstring(i) + L"=\"v" + std::to_wstring(i) + L"\"";
  text += L"/>";
  XmlDocument document;
  ASSERT_TRUE(document.LoadText(text.c_str()));
  XmlNode root = document.Root();
  ASSERT_EQ(root.AttributeCount(), XmlNode::kMaxAttributes);
  EXPECT_STREQ(root.AttributeName(63), L"n63");
  EXPECT_STREQ(root.AttributeValue(63), L"v63");
  EXPECT_STREQ(root.AttributeName(64), L"");
  EXPECT_STREQ(root.AttributeValue(-1), L"");
  EXPECT_STREQ(root.AttributeValue(std::wstring_view(L"n5")), L"v5");
  EXPECT_EQ(root.AttributeValue(std::wstring_view(L"n65")), nullptr);
}

// A failed load leaves neither the old tree nor a partial new one, and the next good load clears
// the error message.
TEST(XmlDocument, AFailedLoadReleasesTheLastDocument) {
  XmlDocument document;
  ASSERT_TRUE(document.LoadText(L"<a/>"));
  EXPECT_FALSE(document.LoadText(L"<b"));
  EXPECT_FALSE(document.Root().IsValid());
  EXPECT_EQ(document.ElementCount(), 0u);
  ASSERT_TRUE(document.LoadText(L"<c/>"));
  EXPECT_EQ(document.ErrorMessage(), L"");
  EXPECT_STREQ(document.Root().Name(), L"c");
}

// The bytes C3 A9 decode to U+00E9 and E4 B8 AD to U+4E2D, while the lone FF becomes the
// replacement character U+FFFD and does not fail the load.
TEST(XmlDocumentUtf8, DropsAByteOrderMarkAndReplacesInvalidSequences) {
  XmlDocument document;
  ASSERT_TRUE(document.LoadUtf8("\xEF\xBB\xBF<a t=\"caf\xC3\xA9 \xFF\">\xE4\xB8\xAD</a>"));
  EXPECT_STREQ(document.Root().AttributeValue(0), L"caf\x00E9 \xFFFD");
  EXPECT_STREQ(document.Root().Data(), L"\x4E2D");
  // The text ends at the first zero byte.
  ASSERT_TRUE(document.LoadUtf8(std::string("<a/>\0<b/>", 9)));
  // The explicit length of 9 (4 + 1 + 4) carries the zero byte and "<b/>" into the string; without
  // it the string would end before them and the check would prove nothing.
  EXPECT_FALSE(document.Root().NextSibling().IsValid());
}

class XmlFileTest : public testing::Test {};

// Both loads name the same file: once as a path below a root that ends in its own separator, once
// as the whole path without a root.
TEST_F(XmlFileTest, ReadsAFileRelativeToTheResourceRoot) {
  testsupport::WriteFileBytes("resources/themes/default/main/skin.xml", "\xEF\xBB\xBF<Window><Box/></Window>");
  XmlDocument document;
  ASSERT_TRUE(document.LoadFile(L"main\\skin.xml", L"resources\\themes\\default\\"));
  EXPECT_EQ(Dump(document.Root()), L"Window{Box}");
  ASSERT_TRUE(document.LoadFile(L"resources\\themes\\default\\main\\skin.xml"));
  EXPECT_EQ(Dump(document.Root()), L"Window{Box}");
}

TEST_F(XmlFileTest, FileFailuresLeaveNoLocation) {
  // The tags take 3 + 4 = 7 bytes, so the text fills the limit exactly. The limit itself is still
  // accepted; one more space is refused.
  const std::string almostTooLarge =
      "<a>" + std::string(XmlDocument::kMaxFileBytes - 7, 'x') + "</a>";
  ASSERT_EQ(almostTooLarge.size(), XmlDocument::kMaxFileBytes);
  testsupport::WriteFileBytes("largest.xml", almostTooLarge);
  testsupport::WriteFileBytes("too_large.xml", almostTooLarge + " ");
  testsupport::WriteFileBytes("empty.xml", "");

  XmlDocument document;
  EXPECT_TRUE(document.LoadFile(L"largest.xml"));
  struct Case {
    const wchar_t* path;
    const wchar_t* message;
  } cases[] = {
      {L"missing.xml", ui::kXmlErrorOpeningFile},
      {L"empty.xml", ui::kXmlFileEmpty},
      {L"too_large.xml", ui::kXmlFileTooLarge},
  };
  // These files fail before there is any text to parse, so the location stays empty. The document
  // is the one that has just loaded the largest file.
  for (const Case& c : cases) {
    EXPECT_FALSE(document.LoadFile(c.path)) << c.path;
    EXPECT_EQ(document.ErrorMessage(), c.message) << c.path;
    EXPECT_EQ(document.ErrorLocation(), L"") << c.path;
  }
}

}  // namespace
