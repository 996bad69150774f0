// CefListValue and CefProcessMessage: plain in-memory values. A list travels with its message
// by copy, so the two sides never share one.
#include <mutex>
#include <variant>
#include <vector>

#include "include/cef_process_message.h"
#include "include/cef_values.h"

namespace {

using Entry = std::variant<std::monostate, bool, int, double, CefString>;

// Entries are read and written under `lock_`, through `Get` and `Set` for single values. Reads
// never fail: a wrong index or type yields a default value. Writes return false once the list is
// read-only.
class ListValue : public CefListValue {
 public:
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return readOnly_; }
  void MakeReadOnly() { readOnly_ = true; }

  CefRefPtr<CefListValue> Copy() override {
    CefRefPtr<ListValue> copy = new ListValue;
    std::lock_guard<std::mutex> hold(lock_);
    // Only the entries are taken over, not `readOnly_`, so the copy of a read-only list can be
    // written again.
    copy->entries_ = entries_;
    return copy.get();
  }
  // Growing fills the new places with null entries; shrinking drops those at the end.
  bool SetSize(size_t size) override {
    if (readOnly_) return false;
    std::lock_guard<std::mutex> hold(lock_);
    entries_.resize(size);
    return true;
  }
  size_t GetSize() override {
    std::lock_guard<std::mutex> hold(lock_);
    return entries_.size();
  }
  bool Clear() override { return SetSize(0); }

  cef_value_type_t GetType(size_t index) override {
    std::lock_guard<std::mutex> hold(lock_);
    if (index >= entries_.size()) return VTYPE_INVALID;
    // Indexed by the variant's alternative, so the order must match `Entry`: an int is alternative
    // 2, hence VTYPE_INT.
    static constexpr cef_value_type_t kTypes[] = {VTYPE_NULL, VTYPE_BOOL, VTYPE_INT, VTYPE_DOUBLE, VTYPE_STRING};
    return kTypes[entries_[index].index()];
  }
  bool GetBool(size_t index) override { return Get<bool>(index); }
  int GetInt(size_t index) override { return Get<int>(index); }
  double GetDouble(size_t index) override { return Get<double>(index); }
  CefString GetString(size_t index) override { return Get<CefString>(index); }

  bool SetNull(size_t index) override { return Set(index, std::monostate()); }
  bool SetBool(size_t index, bool value) override { return Set(index, value); }
  bool SetInt(size_t index, int value) override { return Set(index, value); }
  bool SetDouble(size_t index, double value) override { return Set(index, value); }
  bool SetString(size_t index, const CefString& value) override { return Set(index, value); }

 private:
  // The stored type must be exactly T, as nothing is converted: `GetDouble` on an entry holding
  // the int 5 returns 0.0, just as an index past the end does.
  template <class T>
  T Get(size_t index) {
    std::lock_guard<std::mutex> hold(lock_);
    if (index >= entries_.size()) return T();
    const T* value = std::get_if<T>(&entries_[index]);
    return value ? *value : T();
  }
  bool Set(size_t index, Entry value) {
    if (readOnly_) return false;
    std::lock_guard<std::mutex> hold(lock_);
    // Writing past the end grows the list: setting index 3 of an empty one makes four entries, the
    // first three null.
    if (index >= entries_.size()) entries_.resize(index + 1);
    entries_[index] = std::move(value);
    return true;
  }

  std::mutex lock_;
  std::vector<Entry> entries_;
  bool readOnly_ = false;
  IMPLEMENT_REFCOUNTING(ListValue);
};

// The name is fixed, while the arguments stay changeable: `GetArgumentList` hands out the
// message's own list, so edits made through it change the message. Whether the message is
// read-only is decided by that list alone.
class ProcessMessage : public CefProcessMessage {
 public:
  explicit ProcessMessage(CefString name, CefRefPtr<ListValue> arguments)
      : name_(std::move(name)), arguments_(std::move(arguments)) {}

  bool IsValid() override { return true; }
  bool IsReadOnly() override { return arguments_->IsReadOnly(); }
  CefRefPtr<CefProcessMessage> Copy() override {
    CefRefPtr<CefListValue> list = arguments_->Copy();
    // The cast holds because `ListValue::Copy` creates a `ListValue`.
    return new ProcessMessage(name_, static_cast<ListValue*>(list.get()));
  }
  CefString GetName() override { return name_; }
  CefRefPtr<CefListValue> GetArgumentList() override { return arguments_.get(); }

  void MakeReadOnly() { arguments_->MakeReadOnly(); }

 private:
  const CefString name_;
  CefRefPtr<ListValue> arguments_;
  IMPLEMENT_REFCOUNTING(ProcessMessage);
};

}  // namespace

CefRefPtr<CefListValue> CefListValue::Create() { return new ListValue; }

CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
  return new ProcessMessage(name, new ListValue);
}

namespace cefstub {

// What travels to the other side: a read-only copy, so the sender may go on using its own.
CefRefPtr<CefProcessMessage> DeliverableCopy(CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefProcessMessage> copy = message->Copy();
  // `Copy` gives a writable message with its own list, so marking it leaves the sender's
  // untouched. The cast relies on the message being a `ProcessMessage`, as `Create` makes them.
  static_cast<ProcessMessage*>(copy.get())->MakeReadOnly();
  return copy;
}

}  // namespace cefstub
