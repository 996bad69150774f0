/*
 * Implements script values and contexts on top of JSON page calls. A plain ScriptValue answers
 * from its own fields; a reference builds a call, which Run addresses to its object and
 * ScriptContext::Call passes to the engine, and ValueFrom turns the answer into a new value.
 * DescribeValue goes the other way, for arguments. Destroyed references queue their ids in the
 * context, and the next call carries them to the page. A stack of entered contexts per thread
 * decides what GetCurrentContext returns.
 */
#include "platform/cef/script_objects.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/cef/library.h"

namespace cefstub {
namespace {

// Holds counted references, so an entered context lives at least until it is popped.
thread_local std::vector<CefRefPtr<ScriptContext>> t_entered;

std::vector<CefRefPtr<ScriptContext>>& Entered() { return t_entered; }

// One class serves for plain values and page references alike. DescribeValue and IsSame cast
// CefV8Value straight to it, so another implementation of CefV8Value must not reach them.
class ScriptValue : public CefV8Value {
 public:
  enum class Kind { kUndefined, kNull, kBool, kInt, kUInt, kDouble, kString, kReference };

  // Sets the kind alone; the caller fills in the field that belongs to it.
  static CefRefPtr<ScriptValue> Plain(Kind kind) {
    CefRefPtr<ScriptValue> value = new ScriptValue;
    value->kind_ = kind;
    return value;
  }

  // Gives a JSON number the narrowest kind that holds it: 3.0 becomes kInt, 3000000000 becomes
  // kUInt, and 2.5 or -3000000000 stays kDouble. The ranges are tested before the casts, because
  // casting a double that does not fit is undefined behavior.
  static CefRefPtr<ScriptValue> Number(double number) {
    CefRefPtr<ScriptValue> value = Plain(Kind::kDouble);
    value->double_ = number;
    if (std::floor(number) == number && number >= std::numeric_limits<int32_t>::min() &&
        number <= std::numeric_limits<int32_t>::max()) {
      value->kind_ = Kind::kInt;
      value->int_ = static_cast<int32_t>(number);
    } else if (std::floor(number) == number && number >= 0 && number <= std::numeric_limits<uint32_t>::max()) {
      value->kind_ = Kind::kUInt;
      value->uint_ = static_cast<uint32_t>(number);
    }
    return value;
  }

  // The value shares ownership of its context, so the context is still there when the destructor
  // hands the id back.
  static CefRefPtr<ScriptValue> Reference(CefRefPtr<ScriptContext> context, int64_t id, char type) {
    CefRefPtr<ScriptValue> value = Plain(Kind::kReference);
    value->context_ = std::move(context);
    value->reference_ = id;
    value->referenceType_ = type;
    return value;
  }

  ~ScriptValue() override {
    // Makes no page call of its own; the id waits in the context until the next call takes it
    // along.
    if (kind_ == Kind::kReference && context_) context_->ReleaseLater(reference_);
  }

  // A plain value does not depend on a document, so it stays valid after its page is gone.
  bool IsValid() override { return kind_ != Kind::kReference || (context_ && context_->IsValid()); }
  bool IsUndefined() override { return kind_ == Kind::kUndefined; }
  bool IsNull() override { return kind_ == Kind::kNull; }
  bool IsBool() override { return kind_ == Kind::kBool; }
  bool IsInt() override { return kind_ == Kind::kInt; }
  // The kinds overlap for callers: 5 is an int, a uint and a double at once, while -5 is no uint.
  bool IsUInt() override { return kind_ == Kind::kUInt || (kind_ == Kind::kInt && int_ >= 0); }
  bool IsDouble() override { return kind_ == Kind::kDouble || kind_ == Kind::kInt || kind_ == Kind::kUInt; }
  bool IsString() override { return kind_ == Kind::kString; }
  bool IsObject() override { return kind_ == Kind::kReference; }
  bool IsArray() override { return kind_ == Kind::kReference && referenceType_ == 'a'; }
  bool IsFunction() override { return kind_ == Kind::kReference && referenceType_ == 'f'; }
  // References are compared by context and id without asking the page; a plain value is the same
  // only as itself.
  bool IsSame(CefRefPtr<CefV8Value> that) override {
    auto* other = static_cast<ScriptValue*>(that.get());
    if (!other) return false;
    if (kind_ == Kind::kReference) {
      return other->kind_ == Kind::kReference && other->context_ == context_ && other->reference_ == reference_;
    }
    return other == this;
  }

  bool GetBoolValue() override { return kind_ == Kind::kBool && bool_; }
  int32_t GetIntValue() override {
    // A large uint wraps around: 4000000000 reads as -294967296. Values that are not numbers give
    // 0, the default of double_.
    return kind_ == Kind::kInt ? int_ : kind_ == Kind::kUInt ? static_cast<int32_t>(uint_) : static_cast<int32_t>(double_);
  }
  uint32_t GetUIntValue() override {
    // A negative int wraps around as well: -1 reads as 4294967295.
    return kind_ == Kind::kUInt ? uint_ : kind_ == Kind::kInt ? static_cast<uint32_t>(int_) : static_cast<uint32_t>(double_);
  }
  double GetDoubleValue() override {
    return kind_ == Kind::kInt ? int_ : kind_ == Kind::kUInt ? uint_ : double_;
  }
  CefString GetStringValue() override { return kind_ == Kind::kString ? string_ : CefString(); }

  // Speaks of the last page call made through this value, as Run clears the text before each one.
  bool HasException() override { return !exception_.empty(); }
  CefString GetExceptionMessage() override { return exception_; }

  // False also when the page threw or the context is gone; HasException tells a failure from a
  // property that is not there.
  bool HasValue(const CefString& key) override {
    Json::Value call;
    call["op"] = "has";
    call["k"] = key.ToString();
    CefRefPtr<CefV8Value> answer = Run(std::move(call));
    return answer && answer->GetBoolValue();
  }
  // A property that does not exist gives an undefined value, while null means that the call
  // failed.
  CefRefPtr<CefV8Value> GetValue(const CefString& key) override {
    Json::Value call;
    call["op"] = "get";
    call["k"] = key.ToString();
    return Run(std::move(call));
  }
  CefRefPtr<CefV8Value> GetValue(int index) override {
    Json::Value call;
    call["op"] = "get";
    // Sent as a number; the page side uses it as a property key just like a name.
    call["k"] = index;
    return Run(std::move(call));
  }
  bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, cef_v8_propertyattribute_t) override {
    Json::Value call;
    call["op"] = "set";
    call["k"] = key.ToString();
    // A value that belongs to another context arrives as undefined. The attribute argument has no
    // effect.
    call["v"] = DescribeValue(value, context_.get());
    return Run(std::move(call)) != nullptr;
  }
  int GetArrayLength() override {
    // Other objects give 0 without a page call, even if they have a length property.
    if (!IsArray()) return 0;
    Json::Value call;
    call["op"] = "len";
    CefRefPtr<CefV8Value> answer = Run(std::move(call));
    return answer ? answer->GetIntValue() : 0;
  }

  CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) override {
    if (!IsFunction()) return nullptr;
    Json::Value call;
    call["op"] = "call";
    // A null "t" makes the page apply the function to globalThis. An undefined value would be sent
    // as {"u": 1} instead, which the page passes on as undefined.
    call["t"] = object ? DescribeValue(object, context_.get()) : Json::Value();
    call["a"] = Json::Value(Json::arrayValue);
    for (const auto& argument : arguments) call["a"].append(DescribeValue(argument, context_.get()));
    return Run(std::move(call));
  }
  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> object,
                                                   const CefV8ValueList& arguments) override {
    // A function runs in the context it belongs to.
    if (context && !context->IsSame(context_.get())) return nullptr;
    return ExecuteFunction(object, arguments);
  }

  // Selects which field below is read. Number leaves double_ filled for integers too, where the
  // getters pass over it.
  Kind kind_ = Kind::kUndefined;
  bool bool_ = false;
  int32_t int_ = 0;
  uint32_t uint_ = 0;
  double double_ = 0;
  CefString string_;
  CefRefPtr<ScriptContext> context_;
  int64_t reference_ = 0;
  // 'a' for an array, 'f' for a function, 'o' for other objects, as the page's description says.
  char referenceType_ = 'o';

 private:
  // A page call on this object ("o" or "f" is filled in); null, with the exception kept, when
  // the page threw or the document is gone.
  CefRefPtr<CefV8Value> Run(Json::Value call) {
    exception_.clear();
    if (kind_ != Kind::kReference || !context_) return nullptr;
    Json::Value reference;
    reference["r"] = static_cast<Json::Int64>(reference_);
    reference["t"] = std::string(1, referenceType_);
    // The page looks for a function to call under "f" and for other targets under "o". Reading x
    // from object 7 sends {"op": "get", "k": "x", "o": {"r": 7, "t": "o"}}.
    call[call["op"].asString() == "call" ? "f" : "o"] = reference;
    PageCallResult result = context_->Call(std::move(call));
    if (!result.ok) {
      exception_ = result.exception;
      return nullptr;
    }
    return context_->ValueFrom(result.value);
  }

  CefString exception_;
  IMPLEMENT_REFCOUNTING(ScriptValue);
};

}  // namespace

// ---- ScriptContext

ScriptContext::ScriptContext(CefRefPtr<Browser> browser, CefRefPtr<Frame> frame, int engineId, std::string origin)
    : browser_(std::move(browser)), frame_(std::move(frame)), engineId_(engineId), origin_(std::move(origin)) {}

// Asks the page each time, so each result is a reference with its own id.
CefRefPtr<CefV8Value> ScriptContext::GetGlobal() {
  Json::Value call;
  call["op"] = "global";
  PageCallResult result = Call(std::move(call));
  return result.ok ? ValueFrom(result.value) : nullptr;
}

bool ScriptContext::Enter() {
  if (!Library::Get().CurrentlyOn(TID_RENDERER)) return false;
  PushCurrentContext(this);
  return true;
}

// Contexts leave in the reverse order of entering. With A and then B entered, Exit on A returns
// false and changes nothing until B has left.
bool ScriptContext::Exit() {
  std::vector<CefRefPtr<ScriptContext>>& entered = Entered();
  if (entered.empty() || entered.back().get() != this) return false;
  entered.pop_back();
  return true;
}

void ScriptContext::Invalidate() {
  valid_ = false;
  // The waiting ids can be dropped, since Call refuses to send anything from now on.
  released_.clear();
}

PageCallResult ScriptContext::Call(Json::Value call) {
  Library& library = Library::Get();
  // The running check comes before library.engine() is used below. A refused call keeps released_
  // as it is.
  if (!valid_ || !library.IsRunning() || !library.CurrentlyOn(TID_RENDERER)) {
    return PageCallResult{false, Json::Value(), "The script context is not valid."};
  }
  // Ids 4 and 9 travel as "rel": [4, 9], and the page drops them before it performs the op. The
  // list is cleared at once, so an id is sent a single time.
  if (!released_.empty()) {
    Json::Value& released = call["rel"] = Json::Value(Json::arrayValue);
    for (int64_t reference : released_) released.append(static_cast<Json::Int64>(reference));
    released_.clear();
  }
  return library.engine().CallPage(browser_->id(), engineId_, call);
}

// Tests the markers in the order u, r, n, v, so a description with "r" is a reference whatever
// else it holds. {"v": 3} becomes an int and {"r": 7, "t": "a"} an array reference.
CefRefPtr<CefV8Value> ScriptContext::ValueFrom(const Json::Value& description) {
  if (!description.isObject() || description.isMember("u")) return CefV8Value::CreateUndefined();
  if (description.isMember("r")) {
    const Json::Value& type = description["t"];
    const char kind = type.isString() && !type.asString().empty() ? type.asString()[0] : 'o';
    return ScriptValue::Reference(this, description["r"].asInt64(), kind).get();
  }
  if (description.isMember("n")) {
    // JSON has no spelling for these numbers, so they come as text; whatever is neither infinity
    // is taken as NaN.
    const std::string text = description["n"].isString() ? description["n"].asString() : "NaN";
    const double infinity = std::numeric_limits<double>::infinity();
    return CefV8Value::CreateDouble(text == "Infinity" ? infinity : text == "-Infinity" ? -infinity : std::nan(""));
  }
  // On a const value a member that is absent reads as null, so a description without any marker
  // gives null, not undefined.
  const Json::Value& plain = description["v"];
  if (plain.isNull()) return CefV8Value::CreateNull();
  if (plain.isBool()) return CefV8Value::CreateBool(plain.asBool());
  if (plain.isString()) return CefV8Value::CreateString(plain.asString());
  if (plain.isNumeric()) return ScriptValue::Number(plain.asDouble()).get();
  return CefV8Value::CreateUndefined();
}

Json::Value DescribeValue(CefRefPtr<CefV8Value> value, const ScriptContext* context) {
  Json::Value description;
  auto* script = static_cast<ScriptValue*>(value.get());
  using Kind = ScriptValue::Kind;
  if (!script || script->kind_ == Kind::kUndefined) {
    description["u"] = 1;
  } else if (script->kind_ == Kind::kReference) {
    // Ids are counted per document: id 7 of another context would name an unrelated object here.
    if (script->context_.get() != context) {
      description["u"] = 1;
    } else {
      description["r"] = static_cast<Json::Int64>(script->reference_);
      description["t"] = std::string(1, script->referenceType_);
    }
  } else if (script->kind_ == Kind::kNull) {
    // Creates the member "v" holding null, which the page reads as null; without it the value
    // would arrive as undefined.
    description["v"] = Json::Value();
  } else if (script->kind_ == Kind::kBool) {
    description["v"] = script->bool_;
  } else if (script->kind_ == Kind::kString) {
    description["v"] = script->string_.ToString();
  } else if (!std::isfinite(script->GetDoubleValue())) {
    // Only a kDouble gets here, as integers are always finite. It has to come before the last
    // branch, which would write NaN as a plain JSON number.
    const double number = script->GetDoubleValue();
    description["n"] = std::isnan(number) ? "NaN" : number > 0 ? "Infinity" : "-Infinity";
  } else if (script->kind_ == Kind::kInt) {
    description["v"] = script->int_;
  } else if (script->kind_ == Kind::kUInt) {
    description["v"] = script->uint_;
  } else {
    description["v"] = script->double_;
  }
  return description;
}

void PushCurrentContext(CefRefPtr<ScriptContext> context) { Entered().push_back(std::move(context)); }

void PopCurrentContext() {
  // Takes off the top entry without checking whose it is, so each push needs exactly one pop.
  if (!Entered().empty()) Entered().pop_back();
}

}  // namespace cefstub

using cefstub::ScriptValue;

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
  if (!cefstub::Library::Get().CurrentlyOn(TID_RENDERER)) return nullptr;
  auto& entered = cefstub::Entered();
  // The context entered last, or null when none is entered.
  return entered.empty() ? nullptr : entered.back().get();
}

bool CefV8Context::InContext() { return GetCurrentContext() != nullptr; }

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() { return ScriptValue::Plain(ScriptValue::Kind::kUndefined).get(); }
CefRefPtr<CefV8Value> CefV8Value::CreateNull() { return ScriptValue::Plain(ScriptValue::Kind::kNull).get(); }

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
  CefRefPtr<ScriptValue> made = ScriptValue::Plain(ScriptValue::Kind::kBool);
  made->bool_ = value;
  return made.get();
}

CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t value) {
  CefRefPtr<ScriptValue> made = ScriptValue::Plain(ScriptValue::Kind::kInt);
  made->int_ = value;
  return made.get();
}

CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32_t value) {
  CefRefPtr<ScriptValue> made = ScriptValue::Plain(ScriptValue::Kind::kUInt);
  made->uint_ = value;
  return made.get();
}

// Keeps kDouble even for whole numbers: CreateDouble(3) is not IsInt, while a 3 read from the page
// is.
CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
  CefRefPtr<ScriptValue> made = ScriptValue::Plain(ScriptValue::Kind::kDouble);
  made->double_ = value;
  return made.get();
}

CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
  CefRefPtr<ScriptValue> made = ScriptValue::Plain(ScriptValue::Kind::kString);
  made->string_ = value;
  return made.get();
}

bool CefRegisterExtension(const CefString& extensionName, const CefString& javascriptCode,
                          CefRefPtr<CefV8Handler> handler) {
  return cefstub::Library::Get().RegisterExtension(extensionName, javascriptCode, handler);
}
