/*
 * Searches a JSON tree depth first for a named member and reads it as a list of strings. Only
 * objects inside arrays are descended into: "k" is found in {"a":[{"k":1}]} but not in
 * {"a":{"k":1}}.
 */
#include "base/json_lookup.h"

#include "base/json_file.h"

bool FindMemberRecursive(const Json::Value& node, const std::string& key, Json::Value& out) {
  if (!node.isObject()) return false;
  for (const std::string& name : node.getMemberNames()) {
    const Json::Value& member = node[name];
    if (name == key && !member.isNull()) {
      out = member;
      return true;
    }
    if (!member.isArray()) continue;
    for (const Json::Value& element : member) {
      if (FindMemberRecursive(element, key, out)) return true;
    }
  }
  return false;
}

bool ReadStringListMember(const Json::Value& root, const std::string& key, std::vector<std::string>& out) {
  out.clear();
  Json::Value found;
  // The first non-null match decides; if it is no string list, or an empty one, no further match
  // is tried.
  return FindMemberRecursive(root, key, found) && ReadStringList(found, out) && !out.empty();
}
