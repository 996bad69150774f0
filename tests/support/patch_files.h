// Real file pairs and the programs around patches: make-patch, Debian's bsdiff and bspatch.
// Patches in tests come from a real diff tool, and Debian's bspatch is the reference for what
// applying one must give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

namespace testsupport {

struct RunResult {
  int exitStatus = -1;
  std::string errors;
};

// Runs a program (found on PATH unless the name holds a "/") with its standard error caught;
// the exit status, or -1 when it did not exit.
RunResult RunProgram(std::vector<std::string> args);

// The make-patch tool of this build.
std::string MakePatchTool();

// bsdiff's integer layout: an 8-byte little-endian magnitude with the sign in the top bit.
int64_t PackedInteger(const std::string& bytes, size_t at);
std::string PackedIntegerBytes(int64_t value);

// The blocks of a raw "BSDIFN40" patch.
struct PatchBlocks {
  std::string control, diff, extra;
  int64_t newSize = 0;
};
PatchBlocks SplitRawPatch(const std::string& patch);
// "BSDIFN40", the header and the blocks.
std::string JoinRawPatch(const PatchBlocks& blocks);

// A straightforward bsdiff 4.0 applier over raw blocks: an old byte outside the old file adds
// 0. Throws when an entry runs past the blocks or the new file.
std::string ApplyReference(const std::string& old, const PatchBlocks& blocks);

// The same blocks as bsdiff writes them (bzip2 streams), for Debian's bspatch.
std::string AsBsdiffOutput(const PatchBlocks& blocks);

// Deterministic bytes that look like a binary: runs of structure with noise.
std::string Binary(size_t size, uint32_t seed);
// Numbered lines; every `changeEvery`-th one differs.
std::string Text(int lines, int changeEvery);

struct FilePair {
  const char* name;
  std::string oldBytes;
  std::string newBytes;
};
// Text, binary, grown, shrunk, identical and empty pairs.
std::vector<FilePair> FilePairs();

}  // namespace testsupport
