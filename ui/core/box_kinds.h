// The boxes layout files name by tag: a box with a fixed arranging strategy, and ChildBox,
// whose content comes from a layout file of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/core/box.h"
#include "ui/core/layout.h"

namespace ui {

class VBox : public Box {
 public:
  VBox() : Box(std::make_unique<VLayout>()) {}
};

class HBox : public Box {
 public:
  HBox() : Box(std::make_unique<HLayout>()) {}
};

class TileBox : public Box {
 public:
  TileBox() : Box(std::make_unique<TileLayout>()) {}
};

// Builds a box from a layout file, owned by the caller; null when the file yields none.
using LayoutFileBuilder = std::function<Box*(const std::wstring& layoutFile)>;

// Loads its content from "xmlfile" when it is attached to a window: the built box becomes its
// only child.
class ChildBox : public Box {
 public:
  ChildBox() = default;

  void Initialize() override;
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;

  const std::wstring& GetLayoutFile() const { return layoutFile_; }

  // How every ChildBox builds its file; the framework installs its cached layout builder.
  static void SetLayoutFileBuilder(LayoutFileBuilder builder);

 private:
  std::wstring layoutFile_;
};

// A new box of the tag's class ("Box", "VBox", "HBox", "TileBox", "ChildBox"), owned by the
// caller; null for another tag.
Box* CreateBoxForTag(const std::wstring& tag);

}  // namespace ui
