// JSON files in the launcher's layout. Every JSON file the launcher writes is written here:
// members in byte-wise ascending order of their names, a tab per level of indentation, one
// array element or object member per line (arrays always spread over lines, a nested array or
// object starting on its own line), " : " between a name and its value, characters outside
// ASCII as \u escapes, and no final line feed. Reading accepts comments and trailing commas.
//
// JSON read from files and answers is outside input: parsing never throws, and readers check
// a value's type before they take it.
#pragma once

#include <json/json.h>

#include <string>
#include <string_view>
#include <vector>

// Parses the text. False for an empty text (the root is then untouched) and for text that
// does not parse, too deep nesting included (the root is then untouched and `error` says
// why); true only when parsing succeeded without an error text.
bool ParseJson(std::string_view text, Json::Value& root, std::string& error);

// The value as the launcher writes JSON files (see above).
std::string JsonText(const Json::Value& value);
// The compact form of request bodies: one line, ":" and "," without blanks, text outside
// ASCII as UTF-8.
std::string CompactJsonText(const Json::Value& value);

// Writes JsonText of the value to the file (WriteWholeFile); its result.
bool WriteJsonFile(const std::string& path, const Json::Value& value);

// A string-list file ("cef_update.txt", "font_update.txt") holds a JSON array of the entries;
// a list with no entries is written as "null".
bool WriteStringListFile(const std::string& path, const std::vector<std::string>& entries);
// Appends the text of each scalar element of the file's array to `entries`; arrays, objects
// and nulls inside it are skipped. False when the file cannot be read or parsed or its root is
// not an array (so a "null" file gives false).
bool ReadStringListFile(const std::string& path, std::vector<std::string>& entries);

// The text of a string, number or boolean (numbers as jsoncpp prints them); false for null,
// arrays and objects.
bool ScalarText(const Json::Value& value, std::string& text);
// Appends the text of a scalar, or of each scalar element of an array (other elements are
// skipped); an object or null appends nothing.
void AppendScalarTexts(const Json::Value& value, std::vector<std::string>& texts);
// A list of texts from outside input (addresses, hosts): one string, or an array of strings.
// `texts` is replaced by them (an empty array gives an empty list). False, with `texts`
// emptied, for anything else (a number, a boolean, an object, null, or an array holding one
// of those): a value of the wrong type is never taken for a text.
bool ReadStringList(const Json::Value& value, std::vector<std::string>& texts);
