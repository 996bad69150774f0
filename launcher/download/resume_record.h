// The resume record of a file being downloaded: "<local path>.cfg" beside it, a JSON object
// {"md5": the expected MD5 of the whole file, "infoList": [{"index", "begin", "end"}, ...]}
// listing the state of each segment still in the manager's record. An entry whose end lies
// before its begin is a finished segment; a segment missing from the list is finished too.
//
// The record is outside input: it may be stale, cut short by a crash or edited by hand. It is
// only used when it describes the file that is asked for, in the layout the manager would cut
// it into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/download/segment_layout.h"

inline constexpr const char* kResumeRecordSuffix = ".cfg";
// A record being written anew waits under the record's name followed by this.
inline constexpr const char* kResumeRecordReplacementSuffix = ".new";

std::string ResumeRecordPath(const std::string& localPath);

enum class ResumeRecordState {
  // There is no record (or none that can be read).
  kAbsent,
  // There is a record, but it does not parse: it says nothing about the file.
  kUnreadable,
  // The record belongs to another file (another MD5) or does not fit the file's layout: the
  // bytes on disk cannot be trusted.
  kForeign,
  // The record is the file's, but lists no unfinished segment: the file may be complete.
  kFinished,
  // The record lists the file's unfinished segments.
  kUsable,
};

// Reads the record of `localPath` for a file with `md5` of `size` bytes cut into segments of
// `segmentSize`; on kUsable `unfinished` holds the unfinished segments in record order.
ResumeRecordState ReadResumeFile(const std::string& localPath, const std::string& md5,
                                 int64_t size, int64_t segmentSize,
                                 std::vector<SegmentInfo>& unfinished);

// True when the record can be read and parsed and its "md5" is the string `md5`.
bool ResumeRecordMatches(const std::string& localPath, const std::string& md5);

// Writes the record into the file's folder, which exists; a record that cannot be written is
// skipped, since the download itself does not depend on it.
void WriteResumeFile(const std::string& localPath, const std::string& md5,
                     const std::vector<SegmentInfo>& segments);
// Deletes the record (and a replacement that a crash left behind).
void DeleteResumeFile(const std::string& localPath);

// True when a record lies beside the file (whatever it holds).
bool ResumeRecordExists(const std::string& localPath);

// Writes the record anew so that a crash at any moment leaves the old record or the new one
// whole: it is written beside it ("<local path>.cfg.new") and then takes its place.
void ReplaceResumeFile(const std::string& localPath, const std::string& md5,
                       const std::vector<SegmentInfo>& segments);
