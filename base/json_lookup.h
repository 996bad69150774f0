// Member lookup in the JSON answers, version maps and theme files the launcher reads.
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

// The first non-null member named `key`, trying the node's members in byte-wise name order:
// a member of that name is taken when it is not null, and a member that is an array is
// searched first, element by element (elements that are objects, recursively); member
// objects are not searched. False when the node is not an object or nothing is found.
bool FindMemberRecursive(const Json::Value& node, const std::string& key, Json::Value& out);

// Clears `out` and fills it from the member found by FindMemberRecursive, which must be one
// string or an array of strings (ReadStringList). True when `out` is not empty.
bool ReadStringListMember(const Json::Value& root, const std::string& key, std::vector<std::string>& out);
