/*
 * Creates boxes from layout tag names and fills a ChildBox from its own layout file, using one
 * builder function shared by all ChildBox instances.
 */
#include "ui/core/box_kinds.h"

#include <utility>

namespace ui {
namespace {

LayoutFileBuilder& FileBuilder() {
  static LayoutFileBuilder builder;
  return builder;
}

}  // namespace

void ChildBox::SetLayoutFileBuilder(LayoutFileBuilder builder) { FileBuilder() = std::move(builder); }

void ChildBox::Initialize() {
  if (layoutFile_.empty()) return;
  // A builder that was never set counts like a file that yields nothing: the children are removed,
  // where an empty file name leaves them alone.
  Box* content = FileBuilder() ? FileBuilder()(layoutFile_) : nullptr;
  if (!content) {
    RemoveAll();
    return;
  }
  Add(content);
}

void ChildBox::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"xmlfile") {
    layoutFile_ = value;
    return;
  }
  Box::ApplyAttribute(name, value);
}

Box* CreateBoxForTag(const std::wstring& tag) {
  if (tag == L"Box") return new Box(std::make_unique<Layout>());
  if (tag == L"VBox") return new VBox();
  if (tag == L"HBox") return new HBox();
  if (tag == L"TileBox") return new TileBox();
  if (tag == L"ChildBox") return new ChildBox();
  return nullptr;
}

}  // namespace ui
