// A node of a page's document, as the render side sees it.
#pragma once

#include "include/cef_base.h"
#include "include/cef_string.h"

class CefDOMNode : public virtual CefBase {
 public:
  virtual bool IsElement() = 0;
  // A text field, a text area or a content-editable element.
  virtual bool IsEditable() = 0;
  virtual CefString GetElementTagName() = 0;
};
