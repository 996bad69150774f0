/*
 * Builds the poster and news widgets from their layouts and opens a link when one is pressed.
 * Constructors build the layout, while the Init methods look up the named parts and attach the
 * mouse handlers, so an owner calls Init before using those parts. Only the dot finds its part in
 * the constructor. A part the layout lacks stays null, and the code tests for that before use.
 */
#include "launcher/windows/main_widgets.h"

#include "base/text_encoding.h"
#include "launcher/core/launcher_data.h"
#include "ui/core/box_kinds.h"
#include "ui/core/event_args.h"
#include "ui/core/layout.h"
#include "ui/core/ui_globals.h"

namespace MainComponents {

namespace {

std::wstring Wide(const std::string& utf8) { return WideFromMultiByte(utf8, kUtf8CodePage); }

}  // namespace

ScrollDot::ScrollDot() {
  ui::UiGlobals::BuildIntoBoxCached(this, kLayout, nullptr);
  dot = FindIn<ui::Control>(this, L"btn_dot");
}

ScrollPage::ScrollPage(LauncherData& model) : model_(model) {
  ui::UiGlobals::BuildIntoBoxCached(this, kLayout, nullptr);
}

// `link` is set after the handler is attached, which is harmless: the handler reads the member at
// the time of the press, not a copy made here.
void ScrollPage::Init(const std::string& imagePath, const std::string& pageLink) {
  image = FindIn<ui::Control>(this, L"bk_image");
  if (image) {
    image->AttachEvent(ui::EventKind::ButtonDown, BindWeak([this](ui::EventArgs* event) {
                         if (event && event->sender == image) model_.OpenUrl(link);
                         return false;
                       }));
    image->SetBkImage(Wide(imagePath));
  }
  link = pageLink;
}

TabLabel::TabLabel() { ui::UiGlobals::BuildIntoBoxCached(this, kLayout, nullptr); }

// Until this has run, `name` and `line` are null, so the owner calls it before setting the tab's
// text.
void TabLabel::Init() {
  name = FindIn<ui::Label>(this, L"tab_name");
  line = FindIn<ui::Control>(this, L"tab_line");
  AttachEvent(ui::EventKind::MouseEnter, BindWeak([this](ui::EventArgs*) {
                if (name) {
                  // The state and the hot alpha are changed together, and leaving the label undoes
                  // both.
                  name->SetState(ui::ControlState::Hot);
                  name->SetHotAlpha(255);
                }
                return false;
              }));
  AttachEvent(ui::EventKind::MouseLeave, BindWeak([this](ui::EventArgs*) {
                // The selected tab keeps its look.
                if (name && !IsSelected()) {
                  name->SetState(ui::ControlState::Normal);
                  name->SetHotAlpha(0);
                }
                return false;
              }));
}

TabPage::NewsItem::NewsItem(LauncherData& model) : model_(model) {
  ui::UiGlobals::BuildIntoBoxCached(this, kLayout, nullptr);
}

void TabPage::NewsItem::Init() {
  content = FindIn<ui::Label>(this, L"news_content");
  date = FindIn<ui::Label>(this, L"news_date");
  // The date is looked up first, so an entry without a content label still shows its date but
  // cannot be pressed.
  if (!content) return;
  content->AttachEvent(ui::EventKind::ButtonDown, BindWeak([this](ui::EventArgs* event) {
                         if (!event || event->sender != content) return true;
                         model_.OpenUrl(link);
                         return false;
                       }));
}

TabPage::TabPage(LauncherData& model) : ui::ListBox(std::make_unique<ui::VLayout>()), model_(model) {
  ui::UiGlobals::BuildIntoBoxCached(this, kLayout, nullptr);
}

// Appends at the end and trims from the front, so the entry just added is the one that survives: a
// fifth entry removes the first. The trimming comes last, after the new item has been filled.
void TabPage::AddNews(const std::string& title, const std::string& newsDate, const std::string& tooltip,
                      const std::string& newsLink) {
  auto* item = new NewsItem(model_);
  AddItemAt(item, GetCount());
  item->Init();
  item->link = newsLink;
  // Either label may be missing from the theme's layout; the other is still filled.
  if (item->content) {
    item->content->SetText(Wide(title));
    item->content->SetTooltipText(Wide(tooltip));
  }
  if (item->date) item->date->SetText(Wide(newsDate));
  while (GetCount() > kMaxNews) RemoveItemAt(0);
}

}  // namespace MainComponents
