// Turns a layout file into a tree of controls. A layout is XML whose root is "Window" (a
// window or a widget) or "Global" (the fonts, colours and attribute classes every window
// shares). The root's resource entries ("Font", "TextColor", "Class") fill the framework's
// tables; every other child is a control tree: one control per element, created by its tag,
// given its attributes in document order, its children built before it is added to its parent.
// "Include", "Event" and "BubbledEvent" are instructions, not controls.
//
// A layout is outside input (a replaced "resources.zip"): include cycles and deep include
// chains are refused, include counts are capped, and every control the build creates ends up
// either in the tree or deleted. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/core/control_factory.h"
#include "ui/core/xml_document.h"

namespace ui {

class Box;
class Control;
class Window;

class LayoutBuilder {
 public:
  // Layouts nested through "Include" deeper than this are not built.
  static constexpr size_t kMaxIncludeDepth = 16;
  // An "Include" builds its source at most this many times.
  static constexpr int32_t kMaxIncludeCount = 256;
  // The longest "source" an "Include" reads; longer names are cut.
  static constexpr size_t kMaxIncludeSource = 499;

  LayoutBuilder();
  LayoutBuilder(const LayoutBuilder&) = delete;
  LayoutBuilder& operator=(const LayoutBuilder&) = delete;

  // Loads the layout and builds it (BuildFromDocument). `layout` is layout text when it begins
  // with "<", else a file name below the resource root, read from the resource archive first
  // and from the disk otherwise; empty builds the document already loaded again. Returns the
  // first control built (owned by the caller when there is no parent), the given box, or null
  // when the layout cannot be read or parsed.
  Control* Build(const std::wstring& layout, CreateControlFn hook, Window* window, Control* parent, Box* box);
  // Builds the loaded document; the document does not change, so a kept builder can build it
  // any number of times.
  Control* BuildFromDocument(CreateControlFn hook, Window* window, Control* parent, Box* box);
  // Builds the element's children into `parent`; the first control built, or null.
  Control* BuildChildren(XmlNode element, Control* parent, Window* window);

  // A new control of the tag's registered class, owned by the caller; null for an unknown tag.
  static Control* CreateByTag(const std::wstring& tag);
  // Attaches the handlers an "Event" (or, with `bubbled`, a "BubbledEvent") element declares to
  // the control: each event kind of "type" applies "applyattribute" to each control named in
  // "receiver". A bubbled event attaches only to a box.
  static void AttachXmlEvent(bool bubbled, XmlNode element, Control* control);

  const XmlDocument& document() const { return document_; }

 private:
  bool Load(const std::wstring& layout);
  void ReadResourceEntries(XmlNode root, Window* window);
  void Include(XmlNode element, Control* parent, Window* window, Control*& result);

  XmlDocument document_;
  CreateControlFn hook_;
  // The layout files that include this one, outermost first: including one of them again
  // would never end.
  std::vector<std::wstring> includers_;
  // The loaded layout file, in the form names compare in; empty for layout text.
  std::wstring identity_;
};

// Applies one attribute of a "Window" root to a window that has its native window.
void ApplyWindowAttribute(Window& window, const std::wstring& name, const std::wstring& value);

// The ARGB value of a "TextColor" value: the hexadecimal digits after its first character
// ("#ff333333" is 0xFF333333); 0 when there are none.
uint32_t ParseColorValue(const std::wstring& value);

}  // namespace ui
