// Context menus: what was clicked and the menu the library is about to show.
#pragma once

#include "include/cef_base.h"
#include "include/cef_string.h"

class CefContextMenuParams : public virtual CefBase {
 public:
  // Where the menu was asked for, in view coordinates.
  virtual int GetXCoord() = 0;
  virtual int GetYCoord() = 0;
  virtual CefString GetLinkUrl() = 0;
  virtual CefString GetPageUrl() = 0;
  virtual bool IsEditable() = 0;
};

class CefMenuModel : public virtual CefBase {
 public:
  virtual bool Clear() = 0;
  virtual int GetCount() = 0;
  virtual bool AddItem(int commandId, const CefString& label) = 0;
  virtual int GetCommandIdAt(int index) = 0;
  virtual CefString GetLabelAt(int index) = 0;
};
