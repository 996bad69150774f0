/*
 * Supplies the list of monitors and answers geometric questions about it. The layout comes from a
 * session file if there is one, else from the display's screen or a fixed full-HD one. Monitors
 * reads it through a cache checked against the file's stat data, and SetMonitors replaces or
 * removes that file. A handle is a fixed base plus an index into the list, so it names a position
 * and not a particular screen. The order of the list matters, since SystemDpi takes the first
 * monitor's DPI.
 */
#include "platform/user/monitor_layout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>

#include "platform/display/presenter.h"
#include "platform/kernel/session.h"
#include "platform/user/rects.h"

namespace platform::user {
namespace {

constexpr const char* kLayoutFile = "testing/monitors";
constexpr uintptr_t kFirstMonitorHandle = 0x10001;
constexpr size_t kMaxMonitors = 16;

std::vector<MonitorSpec> DefaultLayout() {
  // On a display, its screen; headless, one full-HD screen with the task bar along its bottom
  // edge.
  RECT area = {};
  RECT work = {};
  if (display::ScreenLayout(area, work)) return {MonitorSpec{area, work, 96}};
  return {MonitorSpec{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, 96}};
}

// One line per monitor: the area, the work area, the DPI. A file that does not parse is the
// default layout.
std::vector<MonitorSpec> ParseLayout(std::istream& in) {
  std::vector<MonitorSpec> monitors;
  // The limit counts accepted monitors, so skipped lines do not use it up.
  for (std::string line; std::getline(in, line) && monitors.size() < kMaxMonitors;) {
    std::istringstream fields(line);
    MonitorSpec m;
    // A line with a missing or unreadable field is skipped on its own; the lines around it still
    // count.
    if (!(fields >> m.area.left >> m.area.top >> m.area.right >> m.area.bottom >> m.work.left >>
          m.work.top >> m.work.right >> m.work.bottom >> m.dpi)) {
      continue;
    }
    if (IsEmptyRect(m.area) || m.dpi == 0) continue;
    monitors.push_back(m);
  }
  // The list is never left empty, which SystemDpi relies on when it takes the front element.
  return monitors.empty() ? DefaultLayout() : monitors;
}

// The layout read last and what the file was then, so that it is read again only when a test
// has written it since.
struct LayoutCache {
  std::mutex lock;
  std::string path;
  bool present = false;
  struct timespec modified = {};
  ino_t inode = 0;
  off_t size = 0;
  std::vector<MonitorSpec> monitors = DefaultLayout();
};

LayoutCache& Cache() {
  static auto* cache = new LayoutCache;
  return *cache;
}

// The squared gap between two rectangles, 0 when they overlap. Right and bottom edges are
// exclusive, so rectangles that merely touch are 1 apart: one ending at 1920 and one starting at
// 1920 give 1920 - 1920 + 1 = 1.
int64_t DistanceSquared(const RECT& a, const RECT& b) {
  auto gap = [](LONG lowA, LONG highA, LONG lowB, LONG highB) -> int64_t {
    if (highA <= lowB) return lowB - highA + 1;
    if (highB <= lowA) return lowA - highB + 1;
    return 0;
  };
  int64_t dx = gap(a.left, a.right, b.left, b.right);
  int64_t dy = gap(a.top, a.bottom, b.top, b.bottom);
  return dx * dx + dy * dy;
}

}  // namespace

std::vector<MonitorSpec> Monitors() {
  LayoutCache& cache = Cache();
  std::string path = SessionPath(kLayoutFile);
  struct stat info = {};
  bool present = stat(path.c_str(), &info) == 0;
  std::lock_guard<std::mutex> guard(cache.lock);
  // SetMonitors renames a new file into place, so the inode can reveal a replacement even when
  // size and time stamp are equal. While the file stays absent, its zeroed stat data is not
  // compared.
  bool same = cache.path == path && cache.present == present &&
              (!present || (cache.inode == info.st_ino && cache.size == info.st_size &&
                            cache.modified.tv_sec == info.st_mtim.tv_sec &&
                            cache.modified.tv_nsec == info.st_mtim.tv_nsec));
  if (!same) {
    cache.path = path;
    cache.present = present;
    cache.inode = info.st_ino;
    cache.size = info.st_size;
    cache.modified = info.st_mtim;
    std::ifstream in(path);
    cache.monitors = present ? ParseLayout(in) : DefaultLayout();
  }
  // The display's screen may have changed since.
  if (!present) cache.monitors = DefaultLayout();
  // The copy is made while the guard is held, so the caller's list stays as it is when the layout
  // changes; two calls may therefore return different lists.
  return cache.monitors;
}

void SetMonitors(const std::vector<MonitorSpec>& monitors) {
  std::string path = SessionPath(kLayoutFile);
  // Without the file, the next call of Monitors returns to the default layout.
  if (monitors.empty()) {
    unlink(path.c_str());
    return;
  }
  // The layout is written beside the real file and renamed over it, so a reader finds the old file
  // or the new one and not a half-written one.
  std::string fresh = path + ".new";
  {
    // The stream lives in its own block so that it is flushed and closed before the rename.
    std::ofstream out(fresh, std::ios::trunc);
    for (const MonitorSpec& m : monitors) {
      out << m.area.left << ' ' << m.area.top << ' ' << m.area.right << ' ' << m.area.bottom << ' '
          << m.work.left << ' ' << m.work.top << ' ' << m.work.right << ' ' << m.work.bottom << ' '
          << m.dpi << '\n';
    }
  }
  std::rename(fresh.c_str(), path.c_str());
}

// Accepts any index without a check; MonitorIndex does the range check when the handle comes back.
HMONITOR MonitorHandle(size_t index) {
  return reinterpret_cast<HMONITOR>(kFirstMonitorHandle + index);
}

std::optional<size_t> MonitorIndex(HMONITOR monitor) {
  uintptr_t value = reinterpret_cast<uintptr_t>(monitor);
  if (value < kFirstMonitorHandle) return std::nullopt;
  size_t index = value - kFirstMonitorHandle;
  // Checked against the layout as it is now, so a handle stops being valid when the list becomes
  // too short for it.
  if (index >= Monitors().size()) return std::nullopt;
  return index;
}

std::optional<size_t> MonitorOverlapping(const std::vector<MonitorSpec>& monitors,
                                         const RECT& rect) {
  if (IsEmptyRect(rect)) {
    // A rectangle without area is where its top-left corner is.
    for (size_t i = 0; i < monitors.size(); ++i) {
      if (Contains(monitors[i].area, POINT{rect.left, rect.top})) return i;
    }
    return std::nullopt;
  }
  std::optional<size_t> best;
  int64_t bestArea = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    RECT common = Intersection(monitors[i].area, rect);
    // Widened to 64 bits before the multiplication, so the area of large rectangles does not
    // overflow an int.
    int64_t area = int64_t{Width(common)} * Height(common);
    // Starting from 0 with a strict comparison means that no overlap gives no monitor, and that
    // equal areas keep the earlier one.
    if (area > bestArea) {
      best = i;
      bestArea = area;
    }
  }
  return best;
}

// Equal distances keep the lower index. An empty list also gives 0, so a caller must have a
// monitor before using the result as an index.
size_t MonitorNearest(const std::vector<MonitorSpec>& monitors, const RECT& rect) {
  size_t best = 0;
  int64_t bestDistance = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < monitors.size(); ++i) {
    int64_t distance = DistanceSquared(monitors[i].area, rect);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

UINT SystemDpi() { return Monitors().front().dpi; }

int ScaledForSystem(int pixels) {
  // Adding 48, half of 96, rounds to the nearest pixel: 5 pixels at 144 DPI are 7.5, and (720 +
  // 48) / 96 gives 8. The product is 64-bit so that it does not overflow.
  return static_cast<int>((int64_t{pixels} * SystemDpi() + 48) / 96);
}

}  // namespace platform::user
