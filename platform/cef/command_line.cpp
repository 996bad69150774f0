// CefCommandLine: the switches a library process runs with, in the order they were added.
#include <mutex>
#include <utility>
#include <vector>

#include "include/cef_command_line.h"

namespace {

// Keeps switches in a vector rather than a map, so order and repeated names survive; `lock_`
// guards every access to it.
class CommandLine : public CefCommandLine {
 public:
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }

  bool HasSwitch(const CefString& name) override {
    std::lock_guard<std::mutex> hold(lock_);
    return Find(name) != nullptr;
  }
  CefString GetSwitchValue(const CefString& name) override {
    std::lock_guard<std::mutex> hold(lock_);
    const auto* found = Find(name);
    return found ? found->second : CefString();
  }
  // Takes no lock itself: the callee locks, and std::mutex cannot be locked twice by one thread.
  void AppendSwitch(const CefString& name) override { AppendSwitchWithValue(name, CefString()); }
  void AppendSwitchWithValue(const CefString& name, const CefString& value) override {
    std::lock_guard<std::mutex> hold(lock_);
    switches_.emplace_back(name, value);
  }
  void GetArguments(std::vector<CefString>& arguments) override {
    std::lock_guard<std::mutex> hold(lock_);
    arguments.clear();
    for (const auto& [name, value] : switches_) {
      std::string text = "--" + name.ToString();
      // A switch with an empty value is written without "=": name "a" gives "--a", and with value
      // "b" it gives "--a=b".
      if (!value.empty()) text += "=" + value.ToString();
      arguments.emplace_back(text);
    }
  }

 private:
  // The caller must hold `lock_` for as long as it uses the pointer, because an append may move
  // the entries. For a repeated name the first one added wins.
  const std::pair<CefString, CefString>* Find(const CefString& name) const {
    for (const auto& entry : switches_) {
      if (entry.first == name) return &entry;
    }
    return nullptr;
  }

  std::mutex lock_;
  std::vector<std::pair<CefString, CefString>> switches_;
  IMPLEMENT_REFCOUNTING(CommandLine);
};

}  // namespace

CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() { return new CommandLine; }
