// The tag names layout files create controls by. Each control library registers the tags of
// its classes here (the core registers its own: "Control", "Box", "VBox"), so the layout
// builder creates every known control without the core depending on the libraries that define
// them. UI thread only.
#pragma once

#include <functional>
#include <string>

namespace ui {

class Control;

// Makes a new control of one class with default settings, owned by the caller.
using ControlMaker = std::function<Control*()>;

// Tags the layout builder does not know go to a hook: a new control for the tag, or null.
using CreateControlFn = std::function<Control*(const std::wstring& tag)>;

class ControlFactory {
 public:
  // Enters a tag (compared exactly, with case); a later registration of the same tag replaces
  // the earlier one. An empty tag or maker is ignored.
  static void Register(const std::wstring& tag, ControlMaker maker);
  static bool IsRegistered(const std::wstring& tag);
  // A new control of the tag's class, null for a tag nobody registered.
  static Control* Create(const std::wstring& tag);
};

// Registers the tags of the core's own classes; the layout builder does this before it
// creates its first control, and doing it again changes nothing.
void RegisterCoreControls();

}  // namespace ui
