#include "ui/core/layout_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <utility>

#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/image_spec.h"
#include "ui/core/language_table.h"
#include "ui/core/resource_zip.h"
#include "ui/core/ui_globals.h"
#include "ui/core/window.h"
#include "ui/core/zip_entry_path.h"

namespace ui {
namespace {

bool IsResourceEntry(const std::wstring& tag) {
  return tag == L"Image" || tag == L"Font" || tag == L"Class" || tag == L"TextColor";
}

// The value of the last attribute of that name ("" when there is none): a repeated attribute of
// a resource entry or an event takes its last value.
std::wstring LastAttribute(XmlNode node, std::wstring_view name) {
  std::wstring value;
  for (int32_t i = 0; i < node.AttributeCount(); ++i) {
    if (name == node.AttributeName(i)) value = node.AttributeValue(i);
  }
  return value;
}

// Splits at blanks, dropping empty pieces.
std::vector<std::wstring> SplitAtBlanks(const std::wstring& text) {
  std::vector<std::wstring> pieces;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(L' ', at), text.size());
    if (end > at) pieces.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return pieces;
}

void ApplyAttributes(XmlNode node, Control* control) {
  for (int32_t i = 0; i < node.AttributeCount(); ++i) {
    control->ApplyAttribute(node.AttributeName(i), node.AttributeValue(i));
  }
}

void AddFontEntry(XmlNode node) {
  std::wstring id, name;
  int32_t size = 12;
  bool bold = false, underline = false, italic = false, isDefault = false;
  for (int32_t i = 0; i < node.AttributeCount(); ++i) {
    const std::wstring_view key = node.AttributeName(i);
    const std::wstring value = node.AttributeValue(i);
    if (key == L"id") id = value;
    else if (key == L"name") name = value;
    else if (key == L"size") size = ParseLayoutInt(value);
    else if (key == L"bold") bold = value == L"true";
    else if (key == L"underline") underline = value == L"true";
    else if (key == L"italic") italic = value == L"true";
    else if (key == L"default") isDefault = value == L"true";
  }
  if (!name.empty()) UiGlobals::AddFont(id, name, size, bold, underline, italic, isDefault);
}

void AddColorEntry(XmlNode node) {
  const std::wstring name = LastAttribute(node, L"name");
  if (!name.empty()) UiGlobals::colorTable[name] = ParseColorValue(LastAttribute(node, L"value"));
}

// A class's attribute string, and its name; false for a class without a name.
bool ReadClassEntry(XmlNode node, std::wstring& name, std::wstring& attributes) {
  for (int32_t i = 0; i < node.AttributeCount(); ++i) {
    const std::wstring_view key = node.AttributeName(i);
    const wchar_t* value = node.AttributeValue(i);
    if (key == L"name") {
      name = value;
    } else if (key == L"value") {
      attributes += value;
    } else if (key == L"_value") {
      attributes.append(L" value=\"").append(value).append(L"\"");
    } else {
      attributes.append(L" ").append(key).append(L"=\"").append(value).append(L"\"");
    }
  }
  const size_t start = std::find_if(attributes.begin(), attributes.end(), [](wchar_t c) { return c > L' '; }) -
                       attributes.begin();
  attributes.erase(0, start);
  return !name.empty();
}

void ReadGlobalRootAttributes(XmlNode root) {
  for (int32_t i = 0; i < root.AttributeCount(); ++i) {
    const std::wstring_view key = root.AttributeName(i);
    if (key == L"disabledfontcolor") UiGlobals::defaultDisabledTextColor = root.AttributeValue(i);
    else if (key == L"defaultfontcolor") UiGlobals::defaultTextColor = root.AttributeValue(i);
  }
}

// The form two names of one layout file compare in: "/" separators, "." and ".." resolved, and
// lower case, as Windows compares file names.
std::wstring LayoutIdentity(const std::wstring& name) {
  std::wstring identity = ToZipEntryPath(name);
  for (wchar_t& c : identity) c = static_cast<wchar_t>(std::towlower(c));
  return identity;
}

}  // namespace

uint32_t ParseColorValue(const std::wstring& value) {
  uint64_t color = 0;
  for (size_t i = 1; i < value.size() && std::iswxdigit(value[i]); ++i) {
    const wchar_t c = value[i];
    const uint32_t digit = c <= L'9' ? c - L'0' : (std::towlower(c) - L'a' + 10);
    // Saturates like the C library's unsigned parse.
    color = std::min<uint64_t>(color * 16 + digit, 0xFFFFFFFFu);
  }
  return static_cast<uint32_t>(color);
}

// The window's shadow padding while the shadow is attached, none otherwise.
RECT WindowPadding(const Window& window) {
  return window.Shadow().attached ? window.Shadow().padding : RECT{0, 0, 0, 0};
}

// A minimum or maximum size: scaled, each non-zero part with the padding added.
SIZE PaddedLimit(const Window& window, const std::wstring& value) {
  const POINT pair = ParsePointList(value);
  SIZE size{pair.x, pair.y};
  DpiScale::Instance().ScaleSize(size);
  const RECT padding = WindowPadding(window);
  if (size.cx != 0) size.cx += padding.left + padding.right;
  if (size.cy != 0) size.cy += padding.top + padding.bottom;
  return size;
}

RECT ScaledRect(const std::wstring& value) {
  RECT rect = ParseRectList(value);
  DpiScale::Instance().ScaleRect(rect);
  return rect;
}

namespace {

// The live window at the top of the chain above this window's owner, or null: a dialog over
// a child of the main window sizes itself after the main window.
Window* TopOwnerWindow(const Window& window) {
  HWND top = GetWindow(window.GetHWND(), GW_OWNER);
  if (!top) return nullptr;
  // Bounded: the chain is short, and a broken one must not hold the UI thread.
  for (int depth = 0; depth < 64; ++depth) {
    HWND parent = GetParent(top);
    if (!parent) break;
    top = parent;
  }
  for (Window* live : UiGlobals::liveWindows) {
    if (live->GetHWND() == top) return live;
  }
  return nullptr;
}

// "expand": the owner's outer size without its shadow, less the given amounts (not scaled).
// A dialog covering its owner keeps its former size as the content size.
void ExpandToOwner(Window& window, const std::wstring& value) {
  const Window* owner = TopOwnerWindow(window);
  if (!owner) return;
  RECT outer = {};
  GetWindowRect(owner->GetHWND(), &outer);
  const RECT ownerPadding = WindowPadding(*owner);
  const POINT less = ParsePointList(value);
  // 64-bit, so that hostile amounts cannot overflow; an owner smaller than them gives 0.
  const int64_t width = int64_t{outer.right} - outer.left - ownerPadding.left - ownerPadding.right - less.x;
  const int64_t height = int64_t{outer.bottom} - outer.top - ownerPadding.top - ownerPadding.bottom - less.y;
  window.SetInitialSize(static_cast<int32_t>(std::clamp<int64_t>(width, 0, INT32_MAX / 2)),
                        static_cast<int32_t>(std::clamp<int64_t>(height, 0, INT32_MAX / 2)), false);
}

// "heightpercent": a share of the height of the monitor's work area, within the window's
// limits; the width stays.
void HeightFromMonitor(Window& window, const std::wstring& value) {
  double fraction = std::wcstod(value.c_str(), nullptr);
  // A negative, infinite or not-a-number share gives no height rather than an undefined one.
  if (!(fraction >= 0) || !std::isfinite(fraction)) fraction = 0;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window.GetHWND(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  const double work = static_cast<double>(monitor.rcWork.bottom) - monitor.rcWork.top;
  int64_t height = static_cast<int64_t>(std::min(work * fraction, double{INT32_MAX / 2}));
  const WindowSizes& sizes = window.Sizes();
  const RECT padding = WindowPadding(window);
  if (sizes.minimum.cy != 0) height = std::max<int64_t>(height, sizes.minimum.cy - padding.top - padding.bottom);
  if (sizes.maximum.cy != 0) height = std::min<int64_t>(height, sizes.maximum.cy - padding.top - padding.bottom);
  // SetInitialSize puts the padding back: a width of 0 becomes the padding alone.
  const int32_t width = sizes.initial.cx == 0 ? 0 : sizes.initial.cx - padding.left - padding.right;
  window.SetInitialSize(width, static_cast<int32_t>(std::max<int64_t>(height, 0)), false);
}

}  // namespace

// The attributes of a "Window" root.
void ApplyWindowAttribute(Window& window, const std::wstring& name, const std::wstring& value) {
  WindowSizes& sizes = window.Sizes();
  if (name == L"size") {
    const POINT size = ParsePointList(value);
    window.SetInitialSize(size.x, size.y, true);
  } else if (name == L"expand") {
    ExpandToOwner(window, value);
  } else if (name == L"heightpercent") {
    HeightFromMonitor(window, value);
  } else if (name == L"edging") {
    sizes.edging = ScaledRect(value);
  } else if (name == L"sizebox") {
    sizes.sizeBox = ParseRectList(value);
  } else if (name == L"caption") {
    sizes.caption = ScaledRect(value);
  } else if (name == L"textid") {
    if (window.GetHWND()) SetWindowTextW(window.GetHWND(), LanguageTable::Instance().Text(value).c_str());
  } else if (name == L"roundcorner") {
    const POINT corner = ParsePointList(value);
    sizes.roundCorner = {DpiScale::Instance().ScaleInt(corner.x), DpiScale::Instance().ScaleInt(corner.y)};
  } else if (name == L"mininfo") {
    sizes.minimum = PaddedLimit(window, value);
  } else if (name == L"maxinfo") {
    sizes.maximum = PaddedLimit(window, value);
  } else if (name == L"shadowattached") {
    window.SetShadowAttached(value == L"true");
  } else if (name == L"shadowimage") {
    window.Shadow().image = value;
    window.Shadow().defaultImage = false;
  } else if (name == L"shadowcorner") {
    window.SetShadowCorner(ParseRectList(value));
  } else if (name == L"alphafixcorner" || name == L"custom_shadow") {
    sizes.alphaFixCorner = ScaledRect(value);
  }
}

LayoutBuilder::LayoutBuilder() { document_.SetPreserveWhitespace(true); }

Control* LayoutBuilder::Build(const std::wstring& layout, CreateControlFn hook, Window* window, Control* parent,
                              Box* box) {
  if (!layout.empty() && !Load(layout)) return nullptr;
  return BuildFromDocument(std::move(hook), window, parent, box);
}

bool LayoutBuilder::Load(const std::wstring& layout) {
  if (layout.front() == L'<') {
    identity_.clear();
    return document_.LoadText(layout.c_str());
  }
  const std::wstring identity = LayoutIdentity(layout);
  if (includers_.size() >= kMaxIncludeDepth ||
      std::find(includers_.begin(), includers_.end(), identity) != includers_.end()) {
    document_.Release();
    return false;
  }
  identity_ = identity;
  std::string bytes;
  if (ResourceZip::IsOpen() && UiGlobals::ReadZipEntry(UiGlobals::resourceRoot + layout, bytes)) {
    return document_.LoadUtf8(bytes);
  }
  return document_.LoadFile(layout, UiGlobals::resourceRoot);
}

Control* LayoutBuilder::BuildFromDocument(CreateControlFn hook, Window* window, Control* parent, Box* box) {
  hook_ = std::move(hook);
  XmlNode root = document_.Root();
  if (!root.IsValid()) return nullptr;
  const std::wstring_view rootTag = root.Name();
  if (window && rootTag == L"Global") ReadGlobalRootAttributes(root);
  if (window && rootTag == L"Window" && window->GetHWND()) {
    for (int32_t i = 0; i < root.AttributeCount(); ++i) {
      ApplyWindowAttribute(*window, root.AttributeName(i), root.AttributeValue(i));
    }
  }
  if (window) ReadResourceEntries(root, window);
  if (!box) return BuildChildren(root, parent, window);

  for (XmlNode child = root.FirstChild(); child.IsValid(); child = child.NextSibling()) {
    if (IsResourceEntry(child.Name())) continue;
    ApplyAttributes(child, box);
    BuildChildren(child, box, window);
    return box;
  }
  return nullptr;
}

void LayoutBuilder::ReadResourceEntries(XmlNode root, Window* window) {
  const std::wstring_view rootTag = root.Name();
  const bool global = rootTag == L"Global";
  if (!global && rootTag != L"Window") return;
  for (XmlNode child = root.FirstChild(); child.IsValid(); child = child.NextSibling()) {
    const std::wstring_view tag = child.Name();
    if (tag == L"Class") {
      std::wstring name, attributes;
      if (!ReadClassEntry(child, name, attributes)) continue;
      if (global) UiGlobals::classTable[name] = attributes;
      else window->AddClass(name, attributes);
    } else if (global && tag == L"Font") {
      AddFontEntry(child);
    } else if (global && tag == L"TextColor") {
      AddColorEntry(child);
    }
  }
}

Control* LayoutBuilder::BuildChildren(XmlNode element, Control* parent, Window* window) {
  Control* result = nullptr;
  for (XmlNode child = element.FirstChild(); child.IsValid(); child = child.NextSibling()) {
    const std::wstring tag = child.Name();
    if (IsResourceEntry(tag)) continue;
    if (tag == L"Include") {
      Include(child, parent, window, result);
      continue;
    }
    std::unique_ptr<Control> control(CreateByTag(tag));
    if (!control) {
      if (tag == L"Event" || tag == L"BubbledEvent") {
        // Outside any control (the top of a build without a parent) there is nothing to attach to.
        if (parent) AttachXmlEvent(tag == L"BubbledEvent", child, parent);
        continue;
      }
      if (UiGlobals::createControlHook) control.reset(UiGlobals::createControlHook(tag));
      if (!control && hook_) control.reset(hook_(tag));
      if (!control) continue;
    }
    control->SetOwnerWindow(window);
    ApplyAttributes(child, control.get());
    if (child.HasChildren()) BuildChildren(child, control.get(), window);

    if (!parent) {
      // Without a parent only the first control has an owner (the caller); the others would be
      // lost, so they go at once.
      if (!result) result = control.release();
      continue;
    }
    Box* box = dynamic_cast<Box*>(parent);
    if (!box) return nullptr;
    Control* added = control.get();
    if (!box->Add(added)) continue;
    control.release();
    if (!result) result = added;
  }
  return result;
}

void LayoutBuilder::Include(XmlNode element, Control* parent, Window* window, Control*& result) {
  if (element.AttributeCount() == 0) return;
  const wchar_t* source = element.AttributeValue(std::wstring_view(L"source"));
  if (!source) return;
  const wchar_t* countText = element.AttributeValue(std::wstring_view(L"count"));
  const int32_t count = std::min(countText ? ParseLayoutInt(countText) : 1, kMaxIncludeCount);
  const std::wstring name = std::wstring(source).substr(0, kMaxIncludeSource);
  if (name.empty()) return;
  for (int32_t i = 0; i < count; ++i) {
    LayoutBuilder included;
    included.includers_ = includers_;
    if (!identity_.empty()) included.includers_.push_back(identity_);
    std::unique_ptr<Control> built(included.Build(name, hook_, window, parent, nullptr));
    if (parent) {
      // The parent's box owns what the include added.
      if (built && !result) result = built.get();
      built.release();
    } else if (built && !result) {
      result = built.release();
    }
    // Any further top-level control of a build without a parent goes with `built`.
  }
}

Control* LayoutBuilder::CreateByTag(const std::wstring& tag) { return ControlFactory::Create(tag); }

void LayoutBuilder::AttachXmlEvent(bool bubbled, XmlNode element, Control* control) {
  if (!control) return;
  const std::vector<std::wstring> kinds = SplitAtBlanks(LastAttribute(element, L"type"));
  const std::vector<std::wstring> receivers = SplitAtBlanks(LastAttribute(element, L"receiver"));
  const std::wstring attributes = LastAttribute(element, L"applyattribute");
  Box* box = dynamic_cast<Box*>(control);
  if (bubbled && !box) return;
  for (const std::wstring& kindName : kinds) {
    const EventKind kind = ParseEventKind(kindName);
    for (const std::wstring& receiver : receivers) {
      EventHandlerFn handler = [weak = control->ShareWeakFlag(), control, receiver, attributes](EventArgs* event) {
        if (weak.expired()) return false;
        return control->ApplyAttributesToReceiver(receiver, attributes, event);
      };
      if (bubbled) box->AttachLayoutBubbledEvent(kind, std::move(handler));
      else control->AttachLayoutEvent(kind, std::move(handler));
    }
  }
}

}  // namespace ui
