// What the patch tests share: containers made by hand around raw patches, digests, and a look
// for work files an applier left behind.
#pragma once

#include <cstdint>
#include <string>

namespace patchtest {

// A container around the raw patch; the raw length it announces is the real one unless given.
std::string Container(const std::string& raw);
std::string Container(const std::string& raw, uint32_t announcedRawLength);

// The raw patch inside an honest container (its announced raw length is the real one).
std::string RawPatchOf(const std::string& container);

// The digest text of the bytes.
std::string Md5Text(const std::string& bytes);

// True when the working folder holds a work file of an unfinished new file.
bool WorkFileLeft();

// Writes "old" and "new", runs make-patch into "patch" and returns the container.
std::string MakeRealPatch(const std::string& oldBytes, const std::string& newBytes);

}  // namespace patchtest
