// This process's presence on the session's desktop: the folder of the desktop's shared files,
// the process's key, and the lock file that tells other processes it still lives. A process
// becomes present when it first publishes a window; from then on it also receives the
// messages other processes send to its windows (process_messages.h).
#pragma once

#include <string>

namespace platform::user {

// "<session folder>/desktop", created on first use. Follows the session folder when a test
// switches it.
std::string DesktopFolder();

// "p<pid>-<start time>": unique on the host for the process's life, so a later process that
// gets the same pid has another key.
const std::string& OwnProcessKey();

// Makes this process present in `folder`: takes its lock file there and starts receiving
// messages. Moves the presence when the folder changed since the last call.
void BecomePresent(const std::string& folder);

// Whether the process of `key` holds its lock file in `folder`. A dead process's lock file
// is deleted once found.
bool ProcessAlive(const std::string& folder, const std::string& key);

}  // namespace platform::user
