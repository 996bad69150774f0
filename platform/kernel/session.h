// The session folder: where process-shared state of the stand-in lives (window table,
// named objects, registry store, drive roots, shell log). It is chosen by the environment
// variable CORVANTH_SESSION_DIR; without it, a per-user folder under $XDG_RUNTIME_DIR,
// else under /tmp. Tests give every test its own folder, so runs never see each other.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline constexpr const char* kSessionDirVariable = "CORVANTH_SESSION_DIR";

// The session folder's host path (no trailing '/'); created on first use. A copy: tests choose
// a new folder while threads of the last test may still ask.
std::string SessionDir();

// A path inside the session folder; the folder part is created, the leaf is not.
std::string SessionPath(const std::string& relative);

// Creates a host folder and its parents; true when it exists afterwards.
bool MakeHostDirs(const std::string& path);

// Re-reads the environment variable. For tests that switch session folders between cases
// in one process; callers make sure no other thread uses the old folder any more.
void ResetSessionDirForTesting();

// Changes whenever the session folder may have changed (ResetSessionDirForTesting), so that
// what was read from the old folder is read again.
uint64_t SessionGeneration();

}  // namespace platform
