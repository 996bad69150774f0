// Typed reads of one member of a JSON object from outside input. Each looks the member up
// without creating it and takes it only when the value has the named type; otherwise the
// target keeps what it held and the result is false. A node that is not an object has no
// members. None of them throws.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>

// The member, or null when the node is not an object or has no such member.
const Json::Value* FindMember(const Json::Value& node, const std::string& key);

bool ReadBoolMember(const Json::Value& node, const std::string& key, bool& out);
// An integer within signed 32 bits, or a real with such an integral value.
bool ReadInt32Member(const Json::Value& node, const std::string& key, int32_t& out);
// An integer within signed 64 bits, or a real with such an integral value.
bool ReadInt64Member(const Json::Value& node, const std::string& key, int64_t& out);
bool ReadStringMember(const Json::Value& node, const std::string& key, std::string& out);
