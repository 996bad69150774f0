// The render side's script engine: contexts (one per frame document), values and native
// handlers. Everything here is used on the render thread (TID_RENDERER) only.
#pragma once

#include <cstdint>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_frame.h"

class CefV8Value;
class CefV8Handler;

typedef std::vector<CefRefPtr<CefV8Value>> CefV8ValueList;

class CefV8Context : public virtual CefBase {
 public:
  // The context whose script is running (a native handler's caller), or the most recently
  // entered one; null outside any.
  static CefRefPtr<CefV8Context> GetCurrentContext();
  static bool InContext();

  // False once the context has been released (its document is gone).
  virtual bool IsValid() = 0;
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  virtual CefRefPtr<CefFrame> GetFrame() = 0;
  // The context's global object (the page's window).
  virtual CefRefPtr<CefV8Value> GetGlobal() = 0;
  // Makes the context current until the matching Exit; calls nest.
  virtual bool Enter() = 0;
  virtual bool Exit() = 0;
  virtual bool IsSame(CefRefPtr<CefV8Context> that) = 0;
};

enum cef_v8_propertyattribute_t {
  V8_PROPERTY_ATTRIBUTE_NONE = 0,
  V8_PROPERTY_ATTRIBUTE_READONLY = 1 << 0,
  V8_PROPERTY_ATTRIBUTE_DONTENUM = 1 << 1,
  V8_PROPERTY_ATTRIBUTE_DONTDELETE = 1 << 2,
};

class CefV8Value : public virtual CefBase {
 public:
  static CefRefPtr<CefV8Value> CreateUndefined();
  static CefRefPtr<CefV8Value> CreateNull();
  static CefRefPtr<CefV8Value> CreateBool(bool value);
  static CefRefPtr<CefV8Value> CreateInt(int32_t value);
  static CefRefPtr<CefV8Value> CreateUInt(uint32_t value);
  static CefRefPtr<CefV8Value> CreateDouble(double value);
  static CefRefPtr<CefV8Value> CreateString(const CefString& value);

  virtual bool IsValid() = 0;
  virtual bool IsUndefined() = 0;
  virtual bool IsNull() = 0;
  virtual bool IsBool() = 0;
  virtual bool IsInt() = 0;
  virtual bool IsUInt() = 0;
  virtual bool IsDouble() = 0;
  virtual bool IsString() = 0;
  virtual bool IsObject() = 0;  // also true for arrays and functions
  virtual bool IsArray() = 0;
  virtual bool IsFunction() = 0;
  virtual bool IsSame(CefRefPtr<CefV8Value> that) = 0;

  virtual bool GetBoolValue() = 0;
  virtual int32_t GetIntValue() = 0;
  virtual uint32_t GetUIntValue() = 0;
  virtual double GetDoubleValue() = 0;
  virtual CefString GetStringValue() = 0;

  // Objects: the last operation's exception, if it threw.
  virtual bool HasException() = 0;
  virtual CefString GetExceptionMessage() = 0;
  virtual bool HasValue(const CefString& key) = 0;
  // Undefined for a missing key; null when the operation failed.
  virtual CefRefPtr<CefV8Value> GetValue(const CefString& key) = 0;
  virtual CefRefPtr<CefV8Value> GetValue(int index) = 0;
  virtual bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value,
                        cef_v8_propertyattribute_t attribute) = 0;
  virtual int GetArrayLength() = 0;

  // Functions: calls the function with `object` as this (the global object when null) in
  // the function's own context; null when it threw (HasException tells).
  virtual CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object,
                                                const CefV8ValueList& arguments) = 0;
  virtual CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                           CefRefPtr<CefV8Value> object,
                                                           const CefV8ValueList& arguments) = 0;
};

// The native half of a script extension.
class CefV8Handler : public virtual CefBase {
 public:
  // A native function of the extension was called: `name` is its name, `object` the script's
  // this. True when handled; a non-empty `exception` is thrown in the page.
  virtual bool Execute(const CefString& name, CefRefPtr<CefV8Value> object,
                       const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                       CefString& exception) = 0;
};

// Registers script text that runs in every frame before the page's own scripts. Inside it,
// "native function NAME(...);" declares a function whose calls reach `handler`. On the render
// thread, from OnWebKitInitialized.
bool CefRegisterExtension(const CefString& extensionName, const CefString& javascriptCode,
                          CefRefPtr<CefV8Handler> handler);
