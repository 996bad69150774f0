/*
 * Picks the session folder on the first request and caches its path under g_lock until a reset
 * drops it. SessionPath goes through SessionDir and then creates whatever folders the relative
 * path adds. A reset also raises the generation counter, so a reader that kept an earlier value
 * can tell that its data came from the previous folder.
 */
#include "platform/kernel/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::mutex g_lock;
std::string* g_dir = nullptr;  // leaked on purpose: used by static destructors too
std::atomic<uint64_t> g_generation{0};

std::string ChooseDir() {
  if (const char* chosen = std::getenv(kSessionDirVariable); chosen && *chosen) {
    std::string dir = chosen;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base = (runtime && *runtime) ? runtime : "/tmp";
  return base + "/corvanth-session-" + std::to_string(getuid());
}

}  // namespace

bool MakeHostDirs(const std::string& path) {
  if (path.empty()) return false;
  std::string partial;
  size_t pos = 0;
  // For "/a/b" this tries "/a" and then "/a/b": the search starts past the leading slash, and npos
  // makes the last substr the whole path.
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat info;
  // mkdir also reports EEXIST for a plain file, so it takes this stat to show that the path is a
  // folder.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string SessionDir() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_dir) {
    g_dir = new std::string(ChooseDir());
    MakeHostDirs(*g_dir);
  }
  return *g_dir;
}

std::string SessionPath(const std::string& relative) {
  std::string path = SessionDir() + "/" + relative;
  size_t slash = path.rfind('/');
  MakeHostDirs(path.substr(0, slash));
  return path;
}

void ResetSessionDirForTesting() {
  std::lock_guard<std::mutex> guard(g_lock);
  delete g_dir;
  g_dir = nullptr;
  g_generation.fetch_add(1, std::memory_order_acq_rel);
}

uint64_t SessionGeneration() { return g_generation.load(std::memory_order_acquire); }

}  // namespace platform
