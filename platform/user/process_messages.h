// Messages between the processes of one session. Every process that has published a window
// listens on one socket, named after the session's desktop folder and its process key; each
// connection carries one request (a post, a send or a ShowWindow) for one of its windows.
//
// The receiving thread never waits for a window: a post is queued at once, a send is queued
// on the window's thread, which answers through the connection when it has handled the
// message. What another process sends is outside input: only plain numbers cross (and the
// copied data of WM_COPYDATA), for messages that carry no pointers.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <thread>

#include "platform/kernel/unique_fd.h"
#include "platform/user/top_level_windows.h"

namespace platform::user {

class MessageReceiver {
 public:
  // Listens for this process in the desktop folder `folder`; null when it cannot.
  static std::unique_ptr<MessageReceiver> Start(const std::string& folder);
  // Stops listening; requests already queued on windows still get their answers.
  ~MessageReceiver();
  MessageReceiver(const MessageReceiver&) = delete;
  MessageReceiver& operator=(const MessageReceiver&) = delete;

 private:
  MessageReceiver(UniqueFd listener, UniqueFd stop);
  void Serve();

  UniqueFd listener_;
  UniqueFd stop_;  // an eventfd that ends Serve
  std::thread thread_;
};

// Whether `message` may go to a window of another process.
bool CrossesProcesses(UINT message);

// To a window another process published. Without the kernel lock.
BOOL PostToProcess(const PublishedWindow& target, UINT message, WPARAM wParam, LPARAM lParam);
// Waits until the window's thread has handled the message, handling what is sent to the
// calling thread meanwhile; 0 when the window or its process goes first. The data of
// WM_COPYDATA (at most kMaxCopyData bytes) is copied to the receiver.
LRESULT SendToProcess(const PublishedWindow& target, UINT message, WPARAM wParam, LPARAM lParam);
// ShowWindow run by the window's own thread.
BOOL ShowInProcess(const PublishedWindow& target, int command);

inline constexpr DWORD kMaxCopyData = 64 << 20;

}  // namespace platform::user
