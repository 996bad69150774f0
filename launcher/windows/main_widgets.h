// The widgets of the main window's poster carousel and news tabs, each built from a layout of
// the theme's "main" folder: a carousel dot, a poster page, a news tab's label and page, and
// one news entry. The links they keep are keys of the model's named links; a press opens them
// through the model, which asks the shell for web links only.
//
// Threads: the UI thread.
#pragma once

#include <string>

#include "ui/controls/label.h"
#include "ui/controls/list_box.h"
#include "ui/controls/list_container_element.h"

class LauncherData;

namespace MainComponents {

// A control of the widget's own layout by name, of that type; null otherwise.
template <class T>
T* FindIn(ui::Control* root, const wchar_t* name) {
  std::wstring wanted = name;
  return dynamic_cast<T*>(root->FindMatching(&ui::ExactNameVisitor, &wanted, 0));
}

class ScrollDot : public ui::ListContainerElement {
 public:
  static constexpr const wchar_t* kLayout = L"main/scroll_dot.xml";
  ScrollDot();
  ui::Control* dot = nullptr;  // "btn_dot"
};

class ScrollPage : public ui::ListContainerElement {
 public:
  static constexpr const wchar_t* kLayout = L"main/scroll_page.xml";
  explicit ScrollPage(LauncherData& model);
  // The page shows the image; a press on it opens the link.
  void Init(const std::string& imagePath, const std::string& pageLink);
  ui::Control* image = nullptr;  // "bk_image"
  std::string link;

 private:
  LauncherData& model_;
};

class TabLabel : public ui::ListContainerElement {
 public:
  static constexpr const wchar_t* kLayout = L"main/tab_label.xml";
  TabLabel();
  // Finds the name and the underline; the name takes the hot look while the mouse is over it.
  void Init();
  ui::Label* name = nullptr;   // "tab_name"
  ui::Control* line = nullptr;  // "tab_line"
};

class TabPage : public ui::ListBox {
 public:
  static constexpr const wchar_t* kLayout = L"main/tab_page.xml";
  static constexpr int kMaxNews = 4;

  class NewsItem : public ui::ListContainerElement {
   public:
    static constexpr const wchar_t* kLayout = L"main/news_item.xml";
    explicit NewsItem(LauncherData& model);
    // Finds the labels; a press on the content opens the link.
    void Init();
    ui::Label* content = nullptr;  // "news_content"
    ui::Label* date = nullptr;     // "news_date"
    std::string link;

   private:
    LauncherData& model_;
  };

  explicit TabPage(LauncherData& model);
  // Appends an entry; the page keeps the last kMaxNews.
  void AddNews(const std::string& title, const std::string& newsDate, const std::string& tooltip,
               const std::string& newsLink);

 private:
  LauncherData& model_;
};

}  // namespace MainComponents
