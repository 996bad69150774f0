/*
 * Keeps a download's progress as JSON beside its file and judges, on reading it back, whether that
 * progress can be built on. ReadResumeFile checks in a fixed order: the record can be read, it
 * parses to an object, the MD5 and the entries fit, and last the data file's size fits. The first
 * check that fails decides the state returned. Both writers build their JSON through RecordRoot,
 * so they differ only in how it reaches the disk.
 */
#include "launcher/download/resume_record.h"

#include <windows.h>

#include <json/json.h>

#include <set>

#include "base/json_fields.h"
#include "base/json_file.h"
#include "base/whole_file.h"
#include "launcher/download/local_file.h"

namespace {

constexpr const char* kMd5Key = "md5";
constexpr const char* kInfoListKey = "infoList";
constexpr const char* kIndexKey = "index";
constexpr const char* kBeginKey = "begin";
constexpr const char* kEndKey = "end";

// The object check comes last but matters: the callers look up members by name, which an array or
// a bare number does not have.
bool ReadRecordRoot(const std::string& localPath, Json::Value& root) {
  std::string text;
  std::string error;
  return ReadWholeFile(ResumeRecordPath(localPath), text) && ParseJson(text, root, error) &&
         root.isObject();
}

bool NamesMd5(const Json::Value& root, const std::string& md5) {
  std::string named;
  return ReadStringMember(root, kMd5Key, named) && named == md5;
}

bool ReadEntry(const Json::Value& entry, SegmentInfo& segment) {
  return ReadInt32Member(entry, kIndexKey, segment.index) && ReadInt64Member(entry, kBeginKey, segment.begin) &&
         ReadInt64Member(entry, kEndKey, segment.end);
}

Json::Value RecordRoot(const std::string& md5, const std::vector<SegmentInfo>& segments) {
  Json::Value root(Json::objectValue);
  root[kMd5Key] = md5;
  Json::Value& entries = root[kInfoListKey] = Json::Value(Json::arrayValue);
  for (const SegmentInfo& segment : segments) {
    Json::Value entry(Json::objectValue);
    entry[kIndexKey] = segment.index;
    entry[kBeginKey] = Json::Int64{segment.begin};
    entry[kEndKey] = Json::Int64{segment.end};
    entries.append(std::move(entry));
  }
  return root;
}

}  // namespace

std::string ResumeRecordPath(const std::string& localPath) { return localPath + kResumeRecordSuffix; }

ResumeRecordState ReadResumeFile(const std::string& localPath, const std::string& md5, int64_t size,
                                 int64_t segmentSize, std::vector<SegmentInfo>& unfinished) {
  unfinished.clear();
  std::string text;
  if (!ReadWholeFile(ResumeRecordPath(localPath), text)) return ResumeRecordState::kAbsent;
  Json::Value root;
  std::string error;
  if (!ParseJson(text, root, error) || !root.isObject()) return ResumeRecordState::kUnreadable;
  const Json::Value* entries = FindMember(root, kInfoListKey);
  // The MD5 is compared as text, so the same digest in another letter case counts as foreign.
  if (!NamesMd5(root, md5) || !entries || !entries->isArray()) return ResumeRecordState::kForeign;
  // A list may be shorter than the layout, since finished segments can be missing, but never
  // longer: 100 bytes in segments of 32 allow four entries, and a fifth makes the record foreign.
  if (static_cast<int64_t>(entries->size()) > SegmentCount(size, segmentSize)) return ResumeRecordState::kForeign;

  std::set<int32_t> seen;
  for (const Json::Value& entry : *entries) {
    SegmentInfo segment;
    if (!ReadEntry(entry, segment)) return ResumeRecordState::kForeign;
    // A finished segment keeps its index but its begin has passed the end.
    if (!seen.insert(segment.index).second || !FitsSegmentLayout(segment, size, segmentSize)) {
      unfinished.clear();
      return ResumeRecordState::kForeign;
    }
    // With segments of 32, index 1 of a 100-byte file ends at 63: begin 40 leaves 40 to 63 to
    // fetch, while begin 64 means finished and is left out.
    if (segment.begin <= segment.end) unfinished.push_back(segment);
  }
  // The bytes outside the listed segments must be there, so the file must exist, and it can
  // never be longer than the file asked for.
  const int64_t onDisk = LocalFileSize(localPath);
  // A shorter file is accepted, because segments still to be fetched may lie past its present end.
  // The -1 of a file that cannot be opened is refused.
  if (onDisk < 0 || onDisk > size) {
    unfinished.clear();
    return ResumeRecordState::kForeign;
  }
  return unfinished.empty() ? ResumeRecordState::kFinished : ResumeRecordState::kUsable;
}

// Compares the MD5 alone; neither the entries nor the data file are looked at, so a match does not
// mean the record can be resumed from.
bool ResumeRecordMatches(const std::string& localPath, const std::string& md5) {
  Json::Value root;
  return ReadRecordRoot(localPath, root) && NamesMd5(root, md5);
}

void WriteResumeFile(const std::string& localPath, const std::string& md5,
                     const std::vector<SegmentInfo>& segments) {
  // Written straight under the record's own name, so an interrupted write can leave a cut record,
  // which ReadResumeFile reports as unreadable if it no longer parses.
  WriteJsonFile(ResumeRecordPath(localPath), RecordRoot(md5, segments));
}

void DeleteResumeFile(const std::string& localPath) {
  const std::string record = ResumeRecordPath(localPath);
  DeleteLocalFile(record);
  DeleteLocalFile(record + kResumeRecordReplacementSuffix);
}

bool ResumeRecordExists(const std::string& localPath) {
  return GetFileAttributesW(WidePath(ResumeRecordPath(localPath)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ReplaceResumeFile(const std::string& localPath, const std::string& md5,
                       const std::vector<SegmentInfo>& segments) {
  const std::string record = ResumeRecordPath(localPath);
  const std::string replacement = record + kResumeRecordReplacementSuffix;
  // The rename runs only after the replacement was written, so on either failure the old record
  // stays as it was and only the replacement is deleted.
  if (WriteJsonFile(replacement, RecordRoot(md5, segments)) &&
      MoveFileExW(WidePath(replacement).c_str(), WidePath(record).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return;
  }
  DeleteLocalFile(replacement);
}
