/*
 * Turns the record of applied files into a JSON file and back. Reading parses the whole text
 * before it touches the record, then takes the version and after it the list; writing builds a new
 * tree and hands it over in one call. Both directions share the two member names.
 */
#include "launcher/core/apply_list.h"

#include <json/json.h>

#include "base/json_fields.h"
#include "base/json_file.h"
#include "base/launcher_dirs.h"
#include "base/path_text.h"
#include "base/text_encoding.h"
#include "base/whole_file.h"

namespace {

constexpr const char* kVersionMember = "version";
constexpr const char* kFileListMember = "fileList";

}  // namespace

std::string ApplyListPath() {
  // The file name is appended without a separator, so the normalized folder has to end in one.
  return NormalizePath(MultiByteFromWide(GetUpdateDirW(), kAnsiCodePage), true) + kApplyListFileName;
}

bool ReadApplyList(const std::string& path, ApplyList& list) {
  std::string text;
  std::string errors;
  Json::Value root;
  if (!ReadWholeFile(path, text) || !ParseJson(text, root, errors)) return false;
  if (!ReadStringMember(root, kVersionMember, list.version)) return false;
  const Json::Value* files = FindMember(root, kFileListMember);
  if (!files || !files->isArray()) return false;
  list.fileList.clear();
  for (const Json::Value& element : *files) {
    std::string name;
    // Elements that are objects or arrays are skipped: ["a", {}, "b"] gives two names.
    if (ScalarText(element, name)) list.fileList.push_back(std::move(name));
  }
  return true;
}

void WriteApplyList(const std::string& path, const ApplyList& list) {
  if (list.version.empty() || list.fileList.empty()) return;
  Json::Value root(Json::objectValue);
  root[kVersionMember] = list.version;
  // A reference into root, so the appends below fill root itself; with a copy the written list
  // would stay empty.
  Json::Value& files = root[kFileListMember] = Json::Value(Json::arrayValue);
  for (const std::string& name : list.fileList) files.append(name);
  WriteJsonFile(path, root);
}
