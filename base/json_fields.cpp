/*
 * Reads single members of a JSON object with a type check before each conversion. The readers
 * share FindMember, whose null covers both a missing member and a node that is no object, and they
 * write the target only after the check.
 */
#include "base/json_fields.h"

const Json::Value* FindMember(const Json::Value& node, const std::string& key) {
  if (!node.isObject()) return nullptr;
  return node.find(key.data(), key.data() + key.size());
}

bool ReadBoolMember(const Json::Value& node, const std::string& key, bool& out) {
  const Json::Value* member = FindMember(node, key);
  if (!member || !member->isBool()) return false;
  out = member->asBool();
  return true;
}

bool ReadInt32Member(const Json::Value& node, const std::string& key, int32_t& out) {
  const Json::Value* member = FindMember(node, key);
  // The range counts as well as the type: 2147483647 and 3.0 pass, 2147483648 and 3.5 do not.
  if (!member || !member->isInt()) return false;
  out = member->asInt();
  return true;
}

bool ReadInt64Member(const Json::Value& node, const std::string& key, int64_t& out) {
  const Json::Value* member = FindMember(node, key);
  if (!member || !member->isInt64()) return false;
  out = member->asInt64();
  return true;
}

bool ReadStringMember(const Json::Value& node, const std::string& key, std::string& out) {
  const Json::Value* member = FindMember(node, key);
  if (!member || !member->isString()) return false;
  out = member->asString();
  return true;
}
