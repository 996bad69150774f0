#include "platform/user/top_level_windows.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "platform/user/thread_queue.h"

namespace platform::user {
namespace {

struct Published {
  std::mutex lock;
  std::vector<PublishedWindow> order;  // topmost first
  HWND foreground = nullptr;
  uintptr_t nextHandle = 0x20000;
};

Published& ThePublished() {
  static auto* published = new Published;
  return *published;
}

}  // namespace

HWND NewWindowHandle() {
  Published& published = ThePublished();
  std::lock_guard<std::mutex> guard(published.lock);
  uintptr_t handle = published.nextHandle;
  published.nextHandle += 2;
  return reinterpret_cast<HWND>(handle);
}

PublishedWindow DescribeWindow(const WindowRecord& record) {
  PublishedWindow window;
  window.handle = record.handle;
  window.processId = static_cast<DWORD>(getpid());
  window.threadId = record.queue->thread_id();
  window.className = record.windowClass->name;
  window.title = record.title;
  window.style = record.style;
  window.owner = record.owner;
  window.properties = record.properties;
  window.revision = record.revision;
  return window;
}

void PublishWindow(const PublishedWindow& window) {
  Published& published = ThePublished();
  std::lock_guard<std::mutex> guard(published.lock);
  auto it =
      std::find_if(published.order.begin(), published.order.end(),
                   [&](const PublishedWindow& known) { return known.handle == window.handle; });
  if (it == published.order.end()) {
    published.order.insert(published.order.begin(), window);
  } else if (it->revision <= window.revision) {
    *it = window;
  }
}

void WithdrawWindow(HWND window) {
  Published& published = ThePublished();
  std::lock_guard<std::mutex> guard(published.lock);
  std::erase_if(published.order,
                [&](const PublishedWindow& known) { return known.handle == window; });
  if (published.foreground == window) published.foreground = nullptr;
}

void BringToForeground(HWND window) {
  Published& published = ThePublished();
  std::lock_guard<std::mutex> guard(published.lock);
  auto it = std::find_if(published.order.begin(), published.order.end(),
                         [&](const PublishedWindow& known) { return known.handle == window; });
  if (it == published.order.end()) return;
  std::rotate(published.order.begin(), it, it + 1);
  published.foreground = window;
}

HWND ForegroundWindow() {
  Published& published = ThePublished();
  std::lock_guard<std::mutex> guard(published.lock);
  return published.foreground;
}

std::vector<PublishedWindow> ListTopLevelWindows() {
  Published& published = ThePublished();
  std::lock_guard<std::mutex> guard(published.lock);
  return published.order;
}

std::optional<PublishedWindow> FindPublishedWindow(HWND window) {
  Published& published = ThePublished();
  std::lock_guard<std::mutex> guard(published.lock);
  for (const PublishedWindow& known : published.order) {
    if (known.handle == window) return known;
  }
  return std::nullopt;
}

}  // namespace platform::user
