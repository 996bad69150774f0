// The record of the files of a game update that have already been applied, kept as
// "apply_list.txt" in the folder "update", so that an interrupted update resumes where it
// stopped. File: {"fileList": [paths...], "version": text}.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* kApplyListFileName = "apply_list.txt";

struct ApplyList {
  // The remote game version the list was written for.
  std::string version;
  // Relative paths of the files already applied, in the order they were applied.
  std::vector<std::string> fileList;
};

// The record's path: "apply_list.txt" in the folder "update" (a narrow Windows path).
std::string ApplyListPath();

// Reads the file (a narrow Windows path). False, with the record unchanged, when it cannot be
// read or parsed, its root is not an object or "version" is not a string; false too when
// "fileList" is not an array, but the version has then been taken over. Otherwise the file
// list is replaced by the text of each scalar element, in order.
bool ReadApplyList(const std::string& path, ApplyList& list);

// Writes the record, replacing the file, when it has a version and at least one file; else
// nothing is written and an existing file stays. Failures are not reported: without a record
// no file counts as applied.
void WriteApplyList(const std::string& path, const ApplyList& list);
