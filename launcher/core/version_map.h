// Version maps: which files make up one version of the launcher, of the game or of a
// pre-downloaded game version, with each file's MD5 digest and size, plus the version text.
// The update states compare a map fetched from the content servers with the installed one to
// decide what to download, patch or delete.
//
// A map file is one JSON object in one of two layouts, read alike:
// - listed (what the launcher publishes): {"list": {path: {"md5", "size"}, ...}, "version": text}
// - flat: {path: {"md5", "size"}, ..., "version": {"md5": text}}
// "list", when present and not null, holds the entries; otherwise the root's own members are
// the entries. Map files come from outside: a map whose shape is wrong or that names a path
// leaving the installation folder does not load.
#pragma once

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/core/digest_text.h"

// One entry of a map.
struct FileInfo {
  // The file's digest text (32 lowercase hexadecimal digits); for the entry "version" of the
  // flat layout, the version text.
  DigestText md5;
  // The file's size in bytes as far as the map can tell. Map files store a size as a signed
  // 32-bit value that wraps modulo 2^32 (a 3 GiB file is negative there); it is read back as
  // the smallest size that agrees with the stored value and the digest: the size itself for
  // any file below 4 GiB, the size modulo 2^32 for a larger one, and 4 GiB for a stored 0
  // with the digest of some content. A size stored as a 64-bit value of 2^32 or more is kept
  // as it is. The MD5 decides whether a file is the one the entry names; sizes only agree
  // modulo 2^32 (SizesAgree), and a download learns the size of a file of 4 GiB or more from
  // the server.
  int64_t size = 0;
};

// Sizes agree when they are equal modulo 2^32, the precision of a stored size.
bool SizesAgree(int64_t actualSize, int64_t mapSize);

// Relative path ("/" separators, no leading separator) -> entry, in byte-wise path order.
using VersionMap = std::map<std::string, FileInfo>;

// The entry of the flat layout that carries the version, and the root member of the listed
// layout that does.
inline constexpr const char* kVersionEntryName = "version";
inline constexpr const char* kVersionListMember = "list";

// Parses UTF-8 JSON text into `map`. False for an empty text, text that does not parse (with
// the reader's messages in `errors`) or an unusable map (see VersionMapFromJson; `errors`
// says why); `map` is then left as it was.
bool ParseVersionMap(std::string_view text, VersionMap& map, std::string& errors);

// Replaces `map` with the entries of `root`. Each entry must be an object whose "md5", when
// present, is a string or a number and whose "size", when present, is a whole number from
// -2^31 on (a wrapped size, see FileInfo; 0 when absent); every path must be safe
// (IsSafeRelativePath). False, with `map` empty, when the root, "list" or an entry is of the
// wrong shape or a path is unsafe.
bool VersionMapFromJson(const Json::Value& root, VersionMap& map);

// Empties `map`, then reads the file (a Windows path) and parses it. False when the file
// cannot be read or parsed; `map` then stays empty.
bool LoadVersionMapFile(const std::wstring& path, VersionMap& map, std::string& errors);

// True when the `length` bytes at `data` are not empty and parse as JSON without an error
// text (the reader's messages go to `errors`). Accepts an answer body before it is used.
bool ValidateJsonBody(const char* data, size_t length, std::string& errors);

// The md5 field of the entry "version", or "" when the map has none (the listed layout keeps
// its version outside the entries; ReadVersionValue reads it from the file).
std::string GetVersionMapVersion(const VersionMap& map);

// The version of a map file without building the map: `out` becomes `defaultValue`, then,
// when the file (a Windows path) is read and parsed and FindMemberRecursive finds "version":
// that value when it is a string, or the text of its member "md5" when it is an object.
void ReadVersionValue(const std::wstring& path, std::string& out, const std::string& defaultValue);
// The same for the text of a map.
void VersionValueOfText(std::string_view text, std::string& out, const std::string& defaultValue);

// What turns the `local` map into the `remote` one. `download` is replaced by the entries that
// are new or whose md5 changed (with the remote md5 and size; sizes alone never count as a
// change), never the entry "version"; the paths only `local` has are appended to `deleteList`
// in path order ("version" included).
void DiffVersionMaps(const VersionMap& local, const VersionMap& remote, VersionMap& download,
                     std::vector<std::string>& deleteList);

// The listed layout of `map` with `version` (what the launcher publishes); sizes are stored as
// signed 32-bit values that wrap modulo 2^32.
Json::Value VersionMapToJson(const VersionMap& map, const std::string& version);
// Writes VersionMapToJson in the launcher's JSON file layout to the file (a narrow Windows
// path), replacing it; true when every byte was written.
bool WriteVersionMapFile(const std::string& path, const VersionMap& map, const std::string& version);
