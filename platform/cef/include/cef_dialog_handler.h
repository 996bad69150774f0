// The page's file dialogs (an <input type=file> clicked).
#pragma once

#include <vector>

#include "include/cef_browser.h"

class CefFileDialogCallback : public virtual CefBase {
 public:
  virtual void Continue(int selectedAcceptFilter, const std::vector<CefString>& filePaths) = 0;
  virtual void Cancel() = 0;
};

class CefDialogHandler : public virtual CefBase {
 public:
  // True: the program shows the dialog and answers through the callback; false: the library
  // shows its own.
  virtual bool OnFileDialog(CefRefPtr<CefBrowser> browser, cef_file_dialog_mode_t mode,
                            const CefString& title, const CefString& defaultFilePath,
                            const std::vector<CefString>& acceptFilters, int selectedAcceptFilter,
                            CefRefPtr<CefFileDialogCallback> callback) {
    (void)browser, (void)mode, (void)title, (void)defaultFilePath, (void)acceptFilters;
    (void)selectedAcceptFilter, (void)callback;
    return false;
  }
};
