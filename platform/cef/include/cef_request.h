// A network request as the library asks about it, and the callback that answers later.
#pragma once

#include <cstdint>

#include "include/cef_base.h"
#include "include/cef_types.h"

class CefRequest : public virtual CefBase {
 public:
  // Read-only requests (navigation questions) ignore the setters.
  virtual bool IsReadOnly() = 0;
  virtual CefString GetURL() = 0;
  virtual void SetURL(const CefString& url) = 0;
  virtual CefString GetMethod() = 0;
  virtual CefString GetHeaderByName(const CefString& name) = 0;
  virtual void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) = 0;
  virtual cef_resource_type_t GetResourceType() = 0;
  virtual uint64_t GetIdentifier() = 0;
};

class CefRequestCallback : public virtual CefBase {
 public:
  // Goes ahead with the request (allow) or cancels it.
  virtual void Continue(bool allow) = 0;
  virtual void Cancel() = 0;
};
