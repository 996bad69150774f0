/*
 * Holds the mutex across the lookup and the registration, so two threads cannot both register one
 * name; a failed attempt is not remembered, so the next call tries again.
 */
#include "launcher/windows/native_window_class.h"

#include <mutex>
#include <set>
#include <string>

bool EnsureWindowClass(const wchar_t* className, WNDPROC procedure) {
  static std::mutex lock;
  static std::set<std::wstring> registered;
  std::lock_guard<std::mutex> guard(lock);
  if (registered.count(className)) return true;
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  if (!RegisterClassExW(&windowClass)) return false;
  registered.insert(className);
  return true;
}
