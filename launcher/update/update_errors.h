// The error texts of a failed check (State::message), and the rule for a long directory answer:
// it is saved as "response.txt" in the folder "exception" instead of being shown.
#pragma once

#include <cstddef>

// Followed by the download manager's error text.
inline constexpr const char* kRequestFailedText = "Request Failed:";
// Followed by the JSON reader's messages.
inline constexpr const char* kParseFailedText = "Parse Failed:";
inline constexpr const char* kLoadFailedText = "Load Failed:";
inline constexpr const char* kInvalidDlcAddrText = "Invalid DlcAddr";
// A fetched version map naming one of the launcher's own files; followed by the path.
inline constexpr const char* kLauncherFileInMapText = "Version map names a file of the launcher:";

// An update whose files could not all be put in place; the detail lists them.
inline constexpr const char* kApplyFailedText = "Apply Failed";
// The game's files cannot be fetched: no content server is known to probe.
inline constexpr const char* kNoContentServerText = "No content server known";

inline constexpr size_t kLongestShownAnswer = 128;
inline constexpr const wchar_t* kSavedAnswerName = L"response.txt";
inline constexpr const char* kSavedAnswerDetail = "The information has been saved to file:exception/response.txt";
