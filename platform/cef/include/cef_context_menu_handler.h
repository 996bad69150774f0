// The page's context menu.
#pragma once

#include "include/cef_browser.h"
#include "include/cef_menu.h"

class CefContextMenuHandler : public virtual CefBase {
 public:
  // Before the menu shows; an empty model shows none.
  virtual void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) {
    (void)browser, (void)frame, (void)params, (void)model;
  }
  // A menu item was chosen; true when the program handled it.
  virtual bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefContextMenuParams> params, int commandId,
                                    int eventFlags) {
    (void)browser, (void)frame, (void)params, (void)commandId, (void)eventFlags;
    return false;
  }
};
