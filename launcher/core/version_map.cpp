#include "launcher/core/version_map.h"

#include "base/json_fields.h"
#include "base/json_file.h"
#include "base/json_lookup.h"
#include "base/md5.h"
#include "base/safe_relative_path.h"
#include "base/whole_file.h"

namespace {

constexpr const char* kMd5Member = "md5";
constexpr const char* kSizeMember = "size";
// Stored sizes wrap modulo 2^32.
constexpr int64_t kStoredSizeModulus = int64_t{1} << 32;

constexpr const char* kMalformedMap = "Malformed version map";
constexpr const char* kUnsafePath = "Unsafe path in version map";

// The member of an object, null when it has none.
const Json::Value* MemberOf(const Json::Value& object, std::string_view name) {
  return object.find(name.data(), name.data() + name.size());
}

// The entry as the map keeps it; false when its shape is wrong. Maps have hundreds of thousands
// of entries: a digest is taken from the reader's text without a copy of its own on the way.
bool ReadEntry(const Json::Value& entry, FileInfo& info) {
  if (!entry.isObject()) return false;
  info = FileInfo();
  if (const Json::Value* md5 = MemberOf(entry, kMd5Member); md5 && !md5->isNull()) {
    const char* begin = nullptr;
    const char* end = nullptr;
    std::string number;
    if (md5->isString() && md5->getString(&begin, &end)) {
      info.md5 = std::string_view(begin, static_cast<size_t>(end - begin));
    } else if (!md5->isBool() && ScalarText(*md5, number)) {
      info.md5 = number;
    } else {
      return false;
    }
  }
  if (const Json::Value* size = MemberOf(entry, kSizeMember); size && !size->isNull()) {
    if (!size->isInt64() || size->asInt64() < INT32_MIN) return false;
    // A wrapped size of 2 GiB or more is negative.
    info.size = size->asInt64() < 0 ? size->asInt64() + kStoredSizeModulus : size->asInt64();
    // Some content stored with the size 0 has wrapped at least once.
    if (info.size == 0 && IsMd5FileName(info.md5) && info.md5 != kEmptyMd5Text) info.size = kStoredSizeModulus;
  }
  return true;
}

// Fills `map` (empty) from the entries object; the reason for a refusal in `errors`.
bool ReadEntries(const Json::Value& entries, VersionMap& map, std::string& errors) {
  if (!entries.isObject()) {
    errors = kMalformedMap;
    return false;
  }
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    std::string path = it.name();
    if (!IsSafeRelativePath(path)) {
      errors = kUnsafePath;
      return false;
    }
    FileInfo info;
    if (!ReadEntry(*it, info)) {
      errors = kMalformedMap;
      return false;
    }
    // The reader keeps members in byte-wise name order, the order of the map.
    map.emplace_hint(map.end(), std::move(path), std::move(info));
  }
  return true;
}

bool MapFromJson(const Json::Value& root, VersionMap& map, std::string& errors) {
  VersionMap entries;
  if (!root.isObject()) {
    errors = kMalformedMap;
    map.clear();
    return false;
  }
  const Json::Value* list = FindMember(root, kVersionListMember);
  const bool listed = list && !list->isNull();
  if (!ReadEntries(listed ? *list : root, entries, errors)) {
    map.clear();
    return false;
  }
  map.swap(entries);
  return true;
}

}  // namespace

bool SizesAgree(int64_t actualSize, int64_t mapSize) {
  return static_cast<uint32_t>(actualSize) == static_cast<uint32_t>(mapSize);
}

bool VersionMapFromJson(const Json::Value& root, VersionMap& map) {
  std::string errors;
  return MapFromJson(root, map, errors);
}

bool ParseVersionMap(std::string_view text, VersionMap& map, std::string& errors) {
  Json::Value root;
  if (!ParseJson(text, root, errors)) return false;
  VersionMap parsed;
  if (!MapFromJson(root, parsed, errors)) return false;
  map.swap(parsed);
  return true;
}

bool LoadVersionMapFile(const std::wstring& path, VersionMap& map, std::string& errors) {
  map.clear();
  std::string text;
  if (!ReadWholeFile(path, text)) return false;
  return ParseVersionMap(text, map, errors);
}

bool ValidateJsonBody(const char* data, size_t length, std::string& errors) {
  if (!data || length == 0) return false;
  Json::Value root;
  return ParseJson(std::string_view(data, length), root, errors);
}

std::string GetVersionMapVersion(const VersionMap& map) {
  auto entry = map.find(kVersionEntryName);
  return entry == map.end() ? std::string() : entry->second.md5.str();
}

void ReadVersionValue(const std::wstring& path, std::string& out, const std::string& defaultValue) {
  out = defaultValue;
  std::string text;
  if (ReadWholeFile(path, text)) VersionValueOfText(text, out, defaultValue);
}

void VersionValueOfText(std::string_view text, std::string& out, const std::string& defaultValue) {
  out = defaultValue;
  Json::Value root;
  std::string errors;
  Json::Value version;
  if (!ParseJson(text, root, errors)) return;
  if (!FindMemberRecursive(root, kVersionEntryName, version)) return;
  if (version.isString()) {
    out = version.asString();
    return;
  }
  const Json::Value* md5 = FindMember(version, kMd5Member);
  if (md5) ScalarText(*md5, out);
}

void DiffVersionMaps(const VersionMap& local, const VersionMap& remote, VersionMap& download,
                     std::vector<std::string>& deleteList) {
  download.clear();
  // Both maps are in path order: one walk through both finds what was added, changed and
  // removed.
  auto here = local.begin();
  for (const auto& [path, info] : remote) {
    int order = 1;  // local has no path at or after this one
    for (; here != local.end(); ++here) {
      order = here->first.compare(path);
      if (order >= 0) break;
      deleteList.push_back(here->first);
    }
    const bool present = here != local.end() && order == 0;
    if (!present || here->second.md5 != info.md5) download.emplace_hint(download.end(), path, info);
    if (present) ++here;
  }
  for (; here != local.end(); ++here) deleteList.push_back(here->first);
  download.erase(kVersionEntryName);
}

Json::Value VersionMapToJson(const VersionMap& map, const std::string& version) {
  Json::Value root(Json::objectValue);
  Json::Value& list = root[kVersionListMember] = Json::Value(Json::objectValue);
  for (const auto& [path, info] : map) {
    Json::Value& entry = list[path];
    entry[kMd5Member] = info.md5.str();
    entry[kSizeMember] = Json::Int(static_cast<int32_t>(static_cast<uint32_t>(info.size)));
  }
  root[kVersionEntryName] = version;
  return root;
}

bool WriteVersionMapFile(const std::string& path, const VersionMap& map, const std::string& version) {
  return WriteJsonFile(path, VersionMapToJson(map, version));
}
