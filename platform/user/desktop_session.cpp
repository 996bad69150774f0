#include "platform/user/desktop_session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>

#include "platform/kernel/session.h"
#include "platform/kernel/unique_fd.h"
#include "platform/user/process_messages.h"

namespace platform::user {
namespace {

std::string LockFilePath(const std::string& folder, const std::string& key) {
  return folder + "/processes/" + key + ".lock";
}

// The process's start time in clock ticks since boot (field 22 of /proc/self/stat).
std::string StartTime() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name (field 2) may hold blanks and parentheses: count from its end.
  size_t end = stat.rfind(')');
  if (end == std::string::npos) return "0";
  std::istringstream fields(stat.substr(end + 1));
  std::string field;
  for (int index = 3; index <= 22 && fields >> field; ++index) {
  }
  return field.empty() ? "0" : field;
}

// Where this process is present: the folder, its lock file and its receiver.
struct Presence {
  std::mutex lock;
  std::string folder;
  UniqueFd lockFile;
  std::unique_ptr<MessageReceiver> receiver;
};

Presence& ThePresence() {
  static auto* presence = new Presence;  // windows are withdrawn during static destruction
  return *presence;
}

}  // namespace

std::string DesktopFolder() {
  // SessionPath makes the folders that hold its leaf: here the folder of the lock files.
  std::string lockFolder = SessionPath("desktop/processes/");
  return lockFolder.substr(0, lockFolder.size() - std::string_view("/processes/").size());
}

const std::string& OwnProcessKey() {
  static const std::string* key =
      new std::string("p" + std::to_string(getpid()) + "-" + StartTime());
  return *key;
}

void BecomePresent(const std::string& folder) {
  Presence& presence = ThePresence();
  std::lock_guard<std::mutex> guard(presence.lock);
  if (presence.folder == folder && presence.lockFile.valid()) return;
  presence.receiver.reset();
  presence.lockFile.Reset();
  presence.folder = folder;
  presence.lockFile = UniqueFd(
      open(LockFilePath(folder, OwnProcessKey()).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!presence.lockFile.valid() || flock(presence.lockFile.get(), LOCK_EX | LOCK_NB) != 0) {
    presence.lockFile.Reset();
    return;
  }
  presence.receiver = MessageReceiver::Start(folder);
}

bool ProcessAlive(const std::string& folder, const std::string& key) {
  if (key == OwnProcessKey()) return true;
  std::string path = LockFilePath(folder, key);
  UniqueFd lockFile(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!lockFile.valid()) return false;
  if (flock(lockFile.get(), LOCK_SH | LOCK_NB) != 0) return true;  // its owner holds it
  unlink(path.c_str());
  return false;
}

}  // namespace platform::user
