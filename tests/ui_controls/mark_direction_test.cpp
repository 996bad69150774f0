// Check boxes and options in a right-to-left interface: the mark stands right of the text, the
// text's room moves with it; list items and left-to-right interfaces stay as the layout says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui_controls/controls_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/controls/list_container_element.h"
#include "ui/controls/option.h"
#include "ui/core/language_table.h"

namespace {

using controlstest::ControlsTest;
using uitest::Rect;
using uitest::RectText;

class MarkDirectionTest : public ControlsTest {
 protected:
  // The language is left for each test to choose, while the fake decoder is installed here so that
  // it is in place before a control resolves its image attributes.
  void SetUp() override {
    ControlsTest::SetUp();
    decoder_ = ui::UiGlobals::imageDecoder;
    ui::UiGlobals::imageDecoder = [](const std::wstring& key) {
      auto image = std::make_unique<ui::ImageInfo>();
      image->width = 20;
      image->height = 20;
      // The frame pointer is merely the key's length cast to a pointer, a non-null mark for a
      // non-empty key, so it must not be dereferenced.
      image->frameImages.push_back(reinterpret_cast<Gdiplus::GpImage*>(key.size()));
      return image;
    };
  }
  void TearDown() override {
    window_.reset();
    ui::UiGlobals::imageCache.clear();
    ui::UiGlobals::imageDecoder = decoder_;
    ui::LanguageTable::Instance().SetLanguage(L"");
    ControlsTest::TearDown();
  }

  // The image and text rectangles the control paints with, as "image l,t,r,b" and "text l,t,r,b".
  static std::vector<std::string> Painted(ui::Control& control) {
    controlstest::TextRecorder context;
    control.PaintStateImage(&context);
    control.PaintText(&context);
    std::vector<std::string> painted;
    // Draw calls and texts are recorded in separate lists, so images come first in the result
    // whatever order they were painted in.
    for (const uitest::DrawCall& call : context.Draws()) painted.push_back(call.what + " " + RectText(call.rect));
    for (const auto& text : context.texts) painted.push_back("text " + RectText(text.rect));
    return painted;
  }

  template <typename T>
  T* Marked(bool selected) {
    auto* control = Place(new T(), Rect(100, 10, 300, 34));
    control->SetText(L"\u062a\u0634\u063a\u064a\u0644");
    // The left padding of 28 leaves room for the 20-pixel mark and a gap of 8. The dest rectangles
    // below are relative to the control, so 0,2,20,22 lands at 100,12,120,32 when not mirrored.
    control->ApplyAttribute(L"textpadding", L"28,3,4,0");
    control->ApplyAttribute(L"normalimage", L"file='radio_normal.png' dest='0,2,20,22'");
    control->ApplyAttribute(L"selectednormalimage", L"file='radio_selected.png' dest='0,2,20,22'");
    control->SetSelected(selected, false);
    return control;
  }

  ui::ImageDecodeFn decoder_ = nullptr;
};

TEST_F(MarkDirectionTest, TheMarkStandsRightOfTheTextInARightToLeftInterface) {
  // For "ar" the mark moves to the right edge, 300 - 20 = 280, and the paddings trade sides: the
  // text runs from 100 + 4 = 104 to 300 - 28 = 272. For "en" it runs from 100 + 28 = 128 to 300 -
  // 4 = 296.
  struct Case {
    const wchar_t* language;
    std::vector<std::string> painted;
  } cases[] = {
      {L"ar", {"image 280,12,300,32", "text 104,13,272,34"}},
      {L"en", {"image 100,12,120,32", "text 128,13,296,34"}},
  };
  for (const Case& c : cases) {
    ui::LanguageTable::Instance().SetLanguage(c.language);
    for (bool selected : {false, true}) {
      EXPECT_EQ(Painted(*Marked<ui::CheckBox>(selected)), c.painted) << c.language << selected;
      EXPECT_EQ(Painted(*Marked<ui::Option>(selected)), c.painted) << c.language << selected;
    }
  }
}

TEST_F(MarkDirectionTest, ListItemsKeepTheirLooksWhereTheLayoutPutsThem) {
  ui::LanguageTable::Instance().SetLanguage(L"ar");
  // The same kind of attributes as above, but nothing is mirrored although the language is Arabic:
  // the image stays at 0 to 20 and the text keeps 16 on the left and 200 - 8 = 192 on the right.
  auto* item = Place(new ui::ListContainerElement(), Rect(0, 0, 200, 36));
  item->ApplyAttribute(L"textpadding", L"16,0,8,0");
  item->ApplyAttribute(L"normalimage", L"file='icon.png' dest='0,8,20,28'");
  item->SetText(L"x");
  EXPECT_EQ(Painted(*item), (std::vector<std::string>{"image 0,8,20,28", "text 16,0,192,36"}));
}

}  // namespace
