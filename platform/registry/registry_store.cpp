// The file holds one line per key ("key <path>") followed by one line per value
// ("value <name> <type> <data>"), fields separated by tabs. Text is UTF-8 with '%', tab, CR
// and LF written as %XX; text values keep their text, other values are hexadecimal bytes.
#include "platform/registry/registry_store.h"

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/kernel/session.h"
#include "platform/kernel/text.h"
#include "platform/kernel/unique_fd.h"
#include "platform/registry/registry_seed.h"

namespace platform {
namespace {

constexpr const char* kStoreFile = "registry.txt";
// The lock has a file of its own because StoreContents replaces the store file by renaming: a lock
// on the old file would not hold back a process that opens the new one.
constexpr const char* kLockFile = "registry.lock";

// The four-iterator form also compares lengths, so a name never equals its own prefix. Case
// folding follows the C locale in force.
bool SameName(const std::wstring& a, const std::wstring& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// Keeps the separators of the file format out of the fields. The percent sign is escaped too, or
// Unescape could not tell a literal "%09" from a tab: "50%" is written as "50%25".
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// -1 when the two characters are not a hexadecimal byte.
int HexByte(const std::string& text, size_t at) {
  if (at + 1 >= text.size()) return -1;
  int high = HexDigit(text[at]);
  int low = HexDigit(text[at + 1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    int byte = text[i] == '%' ? HexByte(text, i + 1) : -1;
    if (byte >= 0) {
      out += static_cast<char>(byte);
      // Skips the two digits, and the loop's own step skips the percent sign. A percent sign
      // without two hexadecimal digits after it is kept as it stands.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (uint8_t byte : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    out += pair;
  }
  return out;
}

// Stops at the first pair that is not hexadecimal and keeps the bytes before it; an odd last digit
// is ignored. "0a000000" gives the four bytes 0a 00 00 00.
std::vector<uint8_t> BytesFromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    int byte = HexByte(hex, i);
    if (byte < 0) break;
    bytes.push_back(static_cast<uint8_t>(byte));
  }
  return bytes;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  // getline yields no field after a final tab, so the empty one is added here. Without it, a value
  // with empty data would split into three fields and Parse would skip it.
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

// The process lock orders threads; the file lock orders processes.
std::mutex g_processLock;

// Held for the whole of a read or update. The mutex is declared first, so it is taken before the
// file is opened and released after the file is closed. The mutex is not recursive: a thread that
// already holds a StoreLock must not create a second one.
class StoreLock {
 public:
  StoreLock() : guard_(g_processLock), fd_(open(SessionPath(kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_.valid()) flock(fd_.get(), LOCK_EX);
  }
  ~StoreLock() {
    if (fd_.valid()) flock(fd_.get(), LOCK_UN);
  }

 private:
  std::lock_guard<std::mutex> guard_;
  UniqueFd fd_;
};

void StoreContents(const RegistryContents& contents) {
  const std::string path = SessionPath(kStoreFile);
  // One fixed name is enough, because both callers hold the store lock and so no two writers share
  // it.
  const std::string fresh = path + ".new";
  {
    // The inner scope closes the stream, so the text has been handed to the system before the
    // rename puts the new file in place.
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    out << contents.Serialize();
  }
  std::rename(fresh.c_str(), path.c_str());
}

// Reads the store, seeding it first when the session has none. The store lock is held.
RegistryContents LoadContents() {
  std::ifstream in(SessionPath(kStoreFile), std::ios::binary);
  if (!in) {
    RegistryContents seeded = SeedRegistry();
    // Stored at once, so that later reads see the same seed, including a GUID that was drawn at
    // random.
    StoreContents(seeded);
    return seeded;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return RegistryContents::Parse(text.str());
}

}  // namespace

bool RegistryContents::KeyExists(const std::wstring& path) const {
  if (FindKey(path)) return true;
  // The separator belongs to the prefix, so a key "HKLM\SOFTWARE\Microsoft" makes "HKLM\SOFTWARE"
  // exist but not "HKLM\SOFT".
  const std::wstring prefix = path + L"\\";
  return std::any_of(keys_.begin(), keys_.end(), [&](const RegistryKeyRecord& key) {
    return key.path.size() > prefix.size() && SameName(key.path.substr(0, prefix.size()), prefix);
  });
}

void RegistryContents::CreateKey(const std::wstring& path) {
  if (!FindKey(path)) keys_.push_back(RegistryKeyRecord{path, {}});
}

// Finds only keys with a record of their own; a key that exists just by lying above another gives
// nullptr. The pointer goes stale when CreateKey adds a record, since keys_ may then move its
// elements.
RegistryKeyRecord* RegistryContents::FindKey(const std::wstring& path) {
  for (RegistryKeyRecord& key : keys_) {
    if (SameName(key.path, path)) return &key;
  }
  return nullptr;
}

const RegistryKeyRecord* RegistryContents::FindKey(const std::wstring& path) const {
  // The cast lets both overloads share one search, which changes nothing.
  return const_cast<RegistryContents*>(this)->FindKey(path);
}

// The pointer leads into this object and holds only while the object lives and its contents are
// unchanged.
const RegistryValue* RegistryContents::FindValue(const std::wstring& path, const std::wstring& name) const {
  const RegistryKeyRecord* key = FindKey(path);
  if (!key) return nullptr;
  for (const RegistryEntry& entry : key->values) {
    if (SameName(entry.name, name)) return &entry.value;
  }
  return nullptr;
}

bool RegistryContents::SetValue(const std::wstring& path, const std::wstring& name, RegistryValue value) {
  if (!KeyExists(path)) return false;
  // A key that exists only by lying above another gets its own record here, so that the value has
  // a place to live. FindKey comes after this call because adding a record can move the others.
  CreateKey(path);
  RegistryKeyRecord* key = FindKey(path);
  for (RegistryEntry& entry : key->values) {
    if (SameName(entry.name, name)) {
      // Replaces the data only; the entry keeps its place and the spelling of its name from when
      // it was first set.
      entry.value = std::move(value);
      return true;
    }
  }
  key->values.push_back(RegistryEntry{name, std::move(value)});
  return true;
}

bool RegistryContents::DeleteValue(const std::wstring& path, const std::wstring& name) {
  RegistryKeyRecord* key = FindKey(path);
  if (!key) return false;
  auto found = std::find_if(key->values.begin(), key->values.end(),
                            [&](const RegistryEntry& entry) { return SameName(entry.name, name); });
  if (found == key->values.end()) return false;
  key->values.erase(found);
  return true;
}

// Writes each key's line before those of its values, since Parse assigns a value to the last key
// it has read. A REG_DWORD of 10 named "A" becomes "value", "A", "4" and "0a000000" on a
// little-endian machine, joined by tabs.
std::string RegistryContents::Serialize() const {
  std::string out;
  for (const RegistryKeyRecord& key : keys_) {
    out += "key\t" + Escape(Utf8FromWide(key.path)) + "\n";
    for (const RegistryEntry& entry : key.values) {
      const RegistryValue& value = entry.value;
      std::string data = IsTextType(value.type) ? Escape(Utf8FromWide(value.text)) : HexBytes(value.bytes);
      out += "value\t" + Escape(Utf8FromWide(entry.name)) + "\t" + std::to_string(value.type) + "\t" + data + "\n";
    }
  }
  return out;
}

RegistryContents RegistryContents::Parse(const std::string& text) {
  RegistryContents contents;
  RegistryKeyRecord* current = nullptr;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() == 2 && fields[0] == "key") {
      contents.keys_.push_back(RegistryKeyRecord{WideFromUtf8(Unescape(fields[1])), {}});
      // Set again after each key because push_back may move the records; value lines append
      // through this pointer.
      current = &contents.keys_.back();
    } else if (fields.size() == 4 && fields[0] == "value" && current) {
      RegistryValue value;
      value.type = static_cast<DWORD>(std::strtoul(fields[2].c_str(), nullptr, 10));
      if (IsTextType(value.type)) {
        value.text = WideFromUtf8(Unescape(fields[3]));
      } else {
        value.bytes = BytesFromHex(fields[3]);
      }
      current->values.push_back(RegistryEntry{WideFromUtf8(Unescape(fields[1])), std::move(value)});
    }
  }
  return contents;
}

RegistryContents ReadRegistry() {
  StoreLock lock;
  // The copy is complete before the lock is released. Other processes may change the store
  // afterwards, so a change must go through UpdateRegistry rather than build on this snapshot.
  return LoadContents();
}

bool UpdateRegistry(const std::function<bool(RegistryContents&)>& change) {
  // One lock spans load, change and store, so no other update can slip in between and be
  // overwritten. The change callback must not enter the store again, as it would wait for the lock
  // its own thread holds.
  StoreLock lock;
  RegistryContents contents = LoadContents();
  // A change that reports false is dropped along with the local copy, and the file stays as it
  // was.
  if (!change(contents)) return false;
  StoreContents(contents);
  return true;
}

}  // namespace platform
