/*
 * Keeps one process-wide map from tag to maker function and creates controls by looking a tag up
 * in it. Core tags are entered on the first Create at the latest, and only where no library has
 * registered the tag before.
 */
#include "ui/core/control_factory.h"

#include <initializer_list>
#include <map>
#include <utility>

#include "ui/core/box.h"
#include "ui/core/box_kinds.h"
#include "ui/core/control.h"

namespace ui {

namespace {

// The map is built on first use, so a registration made during static initialisation already finds
// it ready.
std::map<std::wstring, ControlMaker>& Makers() {
  static std::map<std::wstring, ControlMaker> makers;
  return makers;
}

}  // namespace

void ControlFactory::Register(const std::wstring& tag, ControlMaker maker) {
  if (tag.empty() || !maker) return;
  Makers()[tag] = std::move(maker);
}

bool ControlFactory::IsRegistered(const std::wstring& tag) { return Makers().count(tag) != 0; }

Control* ControlFactory::Create(const std::wstring& tag) {
  RegisterCoreControls();
  auto found = Makers().find(tag);
  return found == Makers().end() ? nullptr : found->second();
}

void RegisterCoreControls() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Only fills tags no library has claimed yet, so a library may replace a core class.
  auto registerDefault = [](const wchar_t* tag, ControlMaker maker) {
    if (!ControlFactory::IsRegistered(tag)) ControlFactory::Register(tag, std::move(maker));
  };
  registerDefault(L"Control", [] { return new Control(); });
  for (const wchar_t* tag : {L"Box", L"VBox", L"HBox", L"TileBox", L"ChildBox"}) {
    // The tag is captured by value because the maker outlives the loop; it points to a string
    // literal, which stays valid.
    registerDefault(tag, [tag] { return CreateBoxForTag(tag); });
  }
}

}  // namespace ui
