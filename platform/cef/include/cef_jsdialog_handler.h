// The page's alert, confirm and prompt dialogs.
#pragma once

#include "include/cef_browser.h"

class CefJSDialogCallback : public virtual CefBase {
 public:
  // Closes the dialog: OK (success) or cancel, with the prompt's text.
  virtual void Continue(bool success, const CefString& userInput) = 0;
};

class CefJSDialogHandler : public virtual CefBase {
 public:
  // True: the program shows the dialog and answers through the callback. False: with
  // `suppressMessage` set the dialog is dropped (the page's call returns as if cancelled),
  // otherwise the library shows its own.
  virtual bool OnJSDialog(CefRefPtr<CefBrowser> browser, const CefString& originUrl,
                          cef_jsdialog_type_t dialogType, const CefString& messageText,
                          const CefString& defaultPromptText, CefRefPtr<CefJSDialogCallback> callback,
                          bool& suppressMessage) {
    (void)browser, (void)originUrl, (void)dialogType, (void)messageText, (void)defaultPromptText;
    (void)callback, (void)suppressMessage;
    return false;
  }
};
