// A control's state looks: a colour name and an image per ControlState, and the image groups
// (0 background state images, 1 foreground state images painted over them, 2 and 3 the
// selected-state images of check boxes and options).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ui/core/image_spec.h"

namespace ui {

class Control;
class IRenderContext;

enum class ControlState : int32_t { Normal = 0, Hot = 1, Pushed = 2, Disabled = 3 };

class StateColorSet {
 public:
  explicit StateColorSet(Control* owner) : owner_(owner) {}

  const std::wstring& Get(ControlState state) const;
  void Set(ControlState state, const std::wstring& name) { colors_[state] = name; }
  bool Has(ControlState state) const { return !Get(state).empty(); }
  // Fills the rectangle with the state's colour; during the owner's hot fade the hot colour is
  // laid over the normal one by the fade's progress.
  void Paint(IRenderContext* context, const RECT& rect, ControlState state) const;

 private:
  Control* owner_;
  std::map<ControlState, std::wstring> colors_;
};

class StateImageSet {
 public:
  explicit StateImageSet(Control* owner = nullptr) : owner_(owner) {}

  ImageRef& operator[](ControlState state) { return images_[state]; }
  ImageRef* Find(ControlState state);
  bool HasImage(ControlState state) const;
  // The first of the Normal, Hot, Pushed, Disabled images that has a name.
  ImageRef* SizingImage();
  void ClearCache();
  // Draws the state's image; during the owner's hot fade blends the normal and hot images.
  void Paint(IRenderContext* context, ControlState state, const std::wstring& modify);

 private:
  Control* owner_;
  std::map<ControlState, ImageRef> images_;
};

class StateImageGroups {
 public:
  explicit StateImageGroups(Control* owner);

  // The reference of that group and state (made when missing) is reset and given the text.
  void SetImage(int32_t group, ControlState state, const std::wstring& text);
  StateImageSet* Group(int32_t group);
  std::map<int32_t, StateImageSet>& groups() { return groups_; }

 private:
  Control* owner_;
  std::map<int32_t, StateImageSet> groups_;
};

}  // namespace ui
