/*
 * Converts between JSON text, files and lists of strings. ParseJson and JsonText do the text side,
 * and the file functions add whole-file reading and writing around them. Lists are read in two
 * ways: AppendScalarTexts keeps what it can use and skips the rest, while ReadStringList refuses
 * the whole value for one wrong element.
 */
#include "base/json_file.h"

#include <exception>
#include <memory>

#include "base/whole_file.h"

bool ParseJson(std::string_view text, Json::Value& root, std::string& error) {
  if (text.empty()) return false;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  // Parsed into a local value, so that a failure halfway leaves the caller's root as it was.
  Json::Value parsed;
  std::string errors;
  bool parsedWell = false;
  try {
    parsedWell = reader->parse(text.data(), text.data() + text.size(), &parsed, &errors);
  } catch (const std::exception& thrown) {  // jsoncpp throws on too deep nesting
    error = thrown.what();
    return false;
  }
  error = errors;
  if (!parsedWell || !errors.empty()) return false;
  root = std::move(parsed);
  return true;
}

std::string JsonText(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "\t";
  return Json::writeString(builder, value);
}

std::string CompactJsonText(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  // Without this the writer would escape characters outside ASCII, as JsonText does.
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

bool WriteJsonFile(const std::string& path, const Json::Value& value) {
  return WriteWholeFile(path, JsonText(value));
}

bool WriteStringListFile(const std::string& path, const std::vector<std::string>& entries) {
  Json::Value list;  // stays null, written "null", when there are no entries
  // The first append turns the null value into an array.
  for (const std::string& entry : entries) list.append(entry);
  return WriteJsonFile(path, list);
}

bool ReadStringListFile(const std::string& path, std::vector<std::string>& entries) {
  std::string text;
  Json::Value root;
  std::string error;
  // Nothing is appended unless all three steps succeed; entries already in the list are kept.
  if (!ReadWholeFile(path, text) || !ParseJson(text, root, error) || !root.isArray()) return false;
  AppendScalarTexts(root, entries);
  return true;
}

bool ScalarText(const Json::Value& value, std::string& text) {
  if (value.isNull() || value.isArray() || value.isObject()) return false;
  text = value.asString();
  return true;
}

void AppendScalarTexts(const Json::Value& value, std::vector<std::string>& texts) {
  std::string text;
  if (!value.isArray()) {
    if (ScalarText(value, text)) texts.push_back(text);
    return;
  }
  // Nested arrays are not entered: [1, [2], null, "x"] appends "1" and "x".
  for (const Json::Value& element : value) {
    if (ScalarText(element, text)) texts.push_back(text);
  }
}

bool ReadStringList(const Json::Value& value, std::vector<std::string>& texts) {
  texts.clear();
  if (value.isString()) {
    texts.push_back(value.asString());
    return true;
  }
  if (!value.isArray()) return false;
  for (const Json::Value& element : value) {
    if (!element.isString()) {
      // Drops the texts taken so far, so ["a", 5] gives false and an empty list, not "a" alone.
      texts.clear();
      return false;
    }
    texts.push_back(element.asString());
  }
  return true;
}
