/*
 * Keeps one table of published windows for the processes of a desktop session, as a text file in
 * the session's folder. Each operation opens a TableAccess, which locks the table, parses all of
 * it and holds the lock until it goes out of scope; changes are made to that copy and are lost
 * unless Save writes them back. New window handles come from a counter in the same table. Code
 * holding a TableAccess must not open a second one, nor call a function that does.
 */
#include "platform/user/top_level_windows.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/kernel/text.h"
#include "platform/kernel/unique_fd.h"
#include "platform/user/desktop_session.h"
#include "platform/user/thread_queue.h"

namespace platform::user {
namespace {

// The lock has a file of its own because Save replaces the table file by renaming: a lock on the
// table itself would stay with the replaced file.
constexpr const char* kTableFile = "/table";
constexpr const char* kTableLockFile = "/table.lock";

// Window handles are even numbers that fit in 31 bits, as on Windows, where code passes
// them through 32-bit values. A process takes them from the session's counter in blocks.
constexpr uintptr_t kFirstHandle = 0x20000;
constexpr uintptr_t kLastHandle = 0x7FFFFFFE;
constexpr uintptr_t kHandleStep = 2;
constexpr uintptr_t kHandleBlock = 64 * kHandleStep;

struct TableEntry {
  PublishedWindow window;
  uint64_t order = 0;  // larger is nearer the top
};

struct Table {
  uintptr_t nextHandle = kFirstHandle;
  uint64_t nextOrder = 1;
  HWND foreground = nullptr;
  std::vector<TableEntry> entries;
};

// --- The table's text: one line per record, tab-separated fields, texts in UTF-8 with the
// bytes that would break a field (and '%') written as %XX. It comes from other processes:
// a line that does not parse is left out.

std::string Escape(std::string_view bytes) {
  std::string escaped;
  for (unsigned char c : bytes) {
    // Tab, newline, '=' and ';' separate the table's parts, so they must not appear inside a text:
    // "a b=c" becomes "a%20b%3Dc". The byte is unsigned so that one above 0x7F prints as two
    // digits.
    if (c <= 0x20 || c >= 0x7F || c == '%' || c == '=' || c == ';') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      escaped += hex;
    } else {
      escaped.push_back(static_cast<char>(c));
    }
  }
  return escaped;
}

std::string EscapeWide(const std::wstring& text) { return Escape(Utf8FromWide(text)); }

// The whole text must be a number: "12x" and the empty text fail. On failure the value may already
// have been written, as 12 is here.
template <class Number>
bool ParseNumber(std::string_view text, Number& value, int base = 10) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool Unescape(std::string_view text, std::string& bytes) {
  bytes.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes.push_back(text[i]);
      continue;
    }
    unsigned value = 0;
    // Two digits must follow the '%': "%41" gives 'A', while "%4" fails.
    if (i + 2 >= text.size() || !ParseNumber(text.substr(i + 1, 2), value, 16)) return false;
    bytes.push_back(static_cast<char>(value));
    i += 2;
  }
  return true;
}

bool UnescapeWide(std::string_view text, std::wstring& wide) {
  std::string bytes;
  if (!Unescape(text, bytes)) return false;
  wide = WideFromUtf8(bytes);
  return true;
}

// Gives at least one part, since what follows the last separator is added even when empty;
// ParseTable relies on that when it reads fields[0]. The parts are views and must not outlive the
// text.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string Hex(uint64_t value) {
  char text[20];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

uint64_t HandleValue(HWND handle) { return reinterpret_cast<uintptr_t>(handle); }

std::string FormatProperties(const std::map<std::wstring, HANDLE>& properties) {
  std::string text;
  for (const auto& [name, value] : properties) {
    if (!text.empty()) text += ';';
    text += EscapeWide(name) + "=" + Hex(reinterpret_cast<uintptr_t>(value));
  }
  return text;
}

bool ParseProperties(std::string_view text, std::map<std::wstring, HANDLE>& properties) {
  // Without this a window with no properties would be refused, as Split gives one empty pair for
  // the empty text.
  if (text.empty()) return true;
  for (std::string_view pair : Split(text, ';')) {
    std::vector<std::string_view> parts = Split(pair, '=');
    std::wstring name;
    uintptr_t value = 0;
    if (parts.size() != 2 || !UnescapeWide(parts[0], name) || !ParseNumber(parts[1], value, 16)) {
      return false;
    }
    properties[name] = reinterpret_cast<HANDLE>(value);
  }
  return true;
}

// Field order and number bases must match ParseTable and ParseEntry: 4 fields in the desktop line,
// 13 in a window line, with handles, styles and property values in hexadecimal and the other
// numbers in decimal.
std::string FormatTable(const Table& table) {
  std::string text = "desktop\t" + Hex(table.nextHandle) + "\t" + std::to_string(table.nextOrder) +
                     "\t" + Hex(HandleValue(table.foreground)) + "\n";
  for (const TableEntry& entry : table.entries) {
    const PublishedWindow& window = entry.window;
    text += "window\t" + Hex(HandleValue(window.handle)) + "\t" + Escape(window.processKey) + "\t" +
            std::to_string(window.processId) + "\t" + std::to_string(window.threadId) + "\t" +
            std::to_string(entry.order) + "\t" + std::to_string(window.revision) + "\t" +
            Hex(window.style) + "\t" + Hex(HandleValue(window.owner)) + "\t" +
            EscapeWide(window.className) + "\t" + EscapeWide(window.title) + "\t" +
            FormatProperties(window.properties) + "\t" + std::to_string(window.rect.left) + "," +
            std::to_string(window.rect.top) + "," + std::to_string(window.rect.right) + "," +
            std::to_string(window.rect.bottom) + "\n";
  }
  return text;
}

// "left,top,right,bottom".
bool ParseRect(std::string_view text, RECT& rect) {
  std::vector<std::string_view> parts = Split(text, ',');
  if (parts.size() != 4) return false;
  LONG* sides[4] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
  for (size_t i = 0; i < 4; ++i) {
    const char* end = parts[i].data() + parts[i].size();
    auto [stop, error] = std::from_chars(parts[i].data(), end, *sides[i]);
    if (error != std::errc() || stop != end) return false;
  }
  return true;
}

bool ParseEntry(const std::vector<std::string_view>& fields, TableEntry& entry) {
  PublishedWindow& window = entry.window;
  uintptr_t handle = 0;
  uintptr_t owner = 0;
  // The count is checked first, because the later terms index fields up to 12.
  bool parsed =
      fields.size() == 13 && ParseNumber(fields[1], handle, 16) &&
      Unescape(fields[2], window.processKey) && ParseNumber(fields[3], window.processId) &&
      ParseNumber(fields[4], window.threadId) && ParseNumber(fields[5], entry.order) &&
      ParseNumber(fields[6], window.revision) && ParseNumber(fields[7], window.style, 16) &&
      ParseNumber(fields[8], owner, 16) && UnescapeWide(fields[9], window.className) &&
      UnescapeWide(fields[10], window.title) && ParseProperties(fields[11], window.properties) &&
      ParseRect(fields[12], window.rect);
  window.handle = reinterpret_cast<HWND>(handle);
  window.owner = reinterpret_cast<HWND>(owner);
  return parsed && handle != 0 && !window.processKey.empty();
}

Table ParseTable(std::string_view text) {
  Table table;
  for (std::string_view line : Split(text, '\n')) {
    std::vector<std::string_view> fields = Split(line, '\t');
    if (fields[0] == "desktop" && fields.size() == 4) {
      uintptr_t nextHandle = 0;
      uintptr_t foreground = 0;
      // A counter outside the handle range is ignored, and the table starts again from
      // kFirstHandle.
      if (ParseNumber(fields[1], nextHandle, 16) && nextHandle >= kFirstHandle &&
          nextHandle <= kLastHandle) {
        table.nextHandle = nextHandle;
      }
      ParseNumber(fields[2], table.nextOrder);
      if (ParseNumber(fields[3], foreground, 16))
        table.foreground = reinterpret_cast<HWND>(foreground);
      continue;
    }
    TableEntry entry;
    if (fields[0] == "window" && ParseEntry(fields, entry))
      table.entries.push_back(std::move(entry));
  }
  return table;
}

// --- Access to the table: a process lock orders this process's threads, the file lock the
// processes. Without a usable session folder the table lives in this process alone.

std::mutex g_tableLock;

Table& MemoryTable() {
  static auto* table = new Table;
  return *table;
}

class TableAccess {
 public:
  TableAccess() : guard_(g_tableLock), folder_(DesktopFolder()) {
    lockFile_ =
        UniqueFd(open((folder_ + kTableLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!lockFile_.valid() || flock(lockFile_.get(), LOCK_EX) != 0) {
      // An invalid lockFile_ is how Save and the destructor know that the table is the in-memory
      // one.
      lockFile_.Reset();
      table_ = MemoryTable();
      return;
    }
    // A table file that does not exist yet reads as empty text, which parses to a fresh table.
    std::ifstream in(folder_ + kTableFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    table_ = ParseTable(text.str());
  }
  ~TableAccess() {
    if (lockFile_.valid()) flock(lockFile_.get(), LOCK_UN);
  }
  TableAccess(const TableAccess&) = delete;
  TableAccess& operator=(const TableAccess&) = delete;

  const std::string& folder() const { return folder_; }
  Table& table() { return table_; }

  // Writes the table back, without the records of processes that have died.
  void Save() {
    // Whoever writes next clears away the windows that a dead process did not withdraw.
    std::erase_if(table_.entries, [&](const TableEntry& entry) { return !Alive(entry); });
    if (!lockFile_.valid()) {
      MemoryTable() = table_;
      return;
    }
    // The text goes to a second file that then takes the table's name in one step, so the old
    // table stays whole during the writing. The stream's block ends before the rename, so the file
    // is flushed and closed first.
    std::string fresh = folder_ + kTableFile + ".new";
    {
      std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
      out << FormatTable(table_);
    }
    std::rename(fresh.c_str(), (folder_ + kTableFile).c_str());
  }

  bool Alive(const TableEntry& entry) {
    // Life is checked once for each process in an access, however many windows it has: the first
    // entry with a key asks ProcessAlive, later ones use the kept answer.
    auto [known, added] = alive_.try_emplace(entry.window.processKey, false);
    if (added) known->second = ProcessAlive(folder_, entry.window.processKey);
    return known->second;
  }

  // The entry found may belong to a dead process; callers that care ask Alive. The pointer holds
  // only until entries are added or erased, which Save can do too.
  TableEntry* Find(HWND window) {
    for (TableEntry& entry : table_.entries) {
      if (entry.window.handle == window) return &entry;
    }
    return nullptr;
  }

  // The entries of live processes, from the top down.
  std::vector<TableEntry> LiveEntries() {
    std::vector<TableEntry> live;
    for (const TableEntry& entry : table_.entries) {
      if (Alive(entry)) live.push_back(entry);
    }
    std::sort(live.begin(), live.end(),
              [](const TableEntry& a, const TableEntry& b) { return a.order > b.order; });
    return live;
  }

 private:
  // Declared first, so it is locked before the folder and file are touched and released after the
  // file is closed.
  std::lock_guard<std::mutex> guard_;
  std::string folder_;
  UniqueFd lockFile_;
  Table table_;
  std::unordered_map<std::string, bool> alive_;  // by process key, for this access
};

// The block of handles this process hands out before it goes back to the session's counter.
struct HandleBlock {
  std::mutex lock;
  std::string folder;  // the session the block was taken from
  // When next equals end the block is used up; both start at 0, so the first call takes a block.
  uintptr_t next = 0;
  uintptr_t end = 0;
  uintptr_t highest = kFirstHandle;  // above every handle given out in this run
};

HandleBlock& TheHandleBlock() {
  static auto* block = new HandleBlock;
  return *block;
}

}  // namespace

HWND NewWindowHandle() {
  HandleBlock& block = TheHandleBlock();
  std::lock_guard<std::mutex> guard(block.lock);
  // A change of session also ends the block, because its handles were reserved in the other
  // session's counter.
  if (block.next == block.end || block.folder != DesktopFolder()) {
    TableAccess access;
    Table& table = access.table();
    // A new session's counter may lie below handles this process has given out. If 0x20000 and
    // 0x20002 are gone, highest is 0x20004, and a counter at 0x20000 still gives a block that
    // starts at 0x20004.
    uintptr_t start = std::max(table.nextHandle, block.highest);
    if (start > kLastHandle - kHandleBlock) start = kFirstHandle;  // after two billion windows
    // The raised counter is saved before a handle of the block is used, so the next process to
    // take a block starts after this one.
    table.nextHandle = start + kHandleBlock;
    access.Save();
    block.folder = access.folder();
    block.next = start;
    block.end = start + kHandleBlock;
  }
  uintptr_t handle = block.next;
  block.next += kHandleStep;
  block.highest = std::max(block.highest, block.next);
  return reinterpret_cast<HWND>(handle);
}

PublishedWindow DescribeWindow(const WindowRecord& record) {
  PublishedWindow window;
  window.handle = record.handle;
  window.processKey = OwnProcessKey();
  window.processId = static_cast<DWORD>(getpid());
  window.threadId = record.queue->thread_id();
  window.className = record.windowClass->name;
  window.title = record.title;
  window.style = record.style;
  window.owner = record.owner;
  window.rect = record.rect;
  window.properties = record.properties;
  window.revision = record.revision;
  return window;
}

void PublishWindow(const PublishedWindow& window) {
  // Comes before the table is saved, because Save drops entries whose process ProcessAlive does
  // not find, this one's included.
  BecomePresent(DesktopFolder());
  TableAccess access;
  Table& table = access.table();
  if (TableEntry* known = access.Find(window.handle)) {
    // An older description does not replace a newer one: with revision 5 stored, 4 is ignored and
    // 5 or 6 is taken. The order is left alone, so an update does not raise the window.
    if (known->window.revision <= window.revision) known->window = window;
  } else {
    // The next number is larger than those given before, so a new window starts on top.
    table.entries.push_back({window, table.nextOrder++});
  }
  access.Save();
}

void WithdrawWindow(HWND window) {
  TableAccess access;
  Table& table = access.table();
  std::erase_if(table.entries,
                [&](const TableEntry& entry) { return entry.window.handle == window; });
  // No other window is chosen; ForegroundWindow returns null until BringToForeground names one.
  if (table.foreground == window) table.foreground = nullptr;
  access.Save();
}

void BringToForeground(HWND window) {
  TableAccess access;
  TableEntry* entry = access.Find(window);
  if (!entry) return;
  // Raising takes a fresh number and leaves the others alone: with orders 3, 5 and 7 and nextOrder
  // at 8, the window at 3 moves to 8, above 7.
  entry->order = access.table().nextOrder++;
  access.table().foreground = window;
  access.Save();
}

HWND ForegroundWindow() {
  TableAccess access;
  // The answer is null when no window is in front, when its record is gone or when its process has
  // died; the stored foreground is not cleared here.
  TableEntry* entry = access.Find(access.table().foreground);
  return entry && access.Alive(*entry) ? entry->window.handle : nullptr;
}

std::vector<PublishedWindow> ListTopLevelWindows() {
  TableAccess access;
  std::vector<PublishedWindow> windows;
  for (TableEntry& entry : access.LiveEntries()) windows.push_back(std::move(entry.window));
  return windows;
}

std::optional<PublishedWindow> FindPublishedWindow(HWND window) {
  // Null is answered without locking and reading the table.
  if (!window) return std::nullopt;
  TableAccess access;
  TableEntry* entry = access.Find(window);
  if (!entry || !access.Alive(*entry)) return std::nullopt;
  return entry->window;
}

}  // namespace platform::user
