// The command line of a library process, which the application may extend before start-up.
#pragma once

#include <vector>

#include "include/cef_base.h"
#include "include/cef_string.h"

class CefCommandLine : public virtual CefBase {
 public:
  static CefRefPtr<CefCommandLine> CreateCommandLine();

  virtual bool IsValid() = 0;
  virtual bool IsReadOnly() = 0;
  virtual bool HasSwitch(const CefString& name) = 0;
  virtual CefString GetSwitchValue(const CefString& name) = 0;
  virtual void AppendSwitch(const CefString& name) = 0;
  virtual void AppendSwitchWithValue(const CefString& name, const CefString& value) = 0;
  // "--name" or "--name=value", in the order they were appended.
  virtual void GetArguments(std::vector<CefString>& arguments) = 0;
};
