#include <gtest/gtest.h>

#include <memory>

#include "tests/ui_controls/controls_fixture.h"
#include "ui/controls/button.h"
#include "ui/controls/control_tags.h"
#include "ui/controls/label.h"
#include "ui/controls/option.h"
#include "ui/core/box_kinds.h"
#include "ui/core/layout_builder.h"

namespace {

using controlstest::ControlsTest;
using ControlTagsTest = ControlsTest;

// A layout names the controls by tag: once registered, the builder makes each one of the
// control's own class and hands it its attributes.
TEST_F(ControlTagsTest, LayoutsBuildTheControlsByTheirTags) {
  ui::RegisterTextControls();
  ui::LayoutBuilder builder;
  std::unique_ptr<ui::Control> root(builder.Build(
      L"<Window><HBox name=\"row\"><Label name=\"title\" text=\"Hello\"/><Button name=\"go\" text=\"Go\"/>"
      L"<OptionBox name=\"pick\"/></HBox></Window>",
      nullptr, nullptr, nullptr, nullptr));
  ASSERT_NE(root, nullptr);
  auto* row = dynamic_cast<ui::HBox*>(root.get());
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->GetCount(), 3);
  auto* title = dynamic_cast<ui::Label*>(row->GetItemAt(0));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetText(), L"Hello");
  EXPECT_NE(dynamic_cast<ui::Button*>(row->GetItemAt(1)), nullptr);
  EXPECT_NE(dynamic_cast<ui::OptionBox*>(row->GetItemAt(2)), nullptr);
}

}  // namespace
