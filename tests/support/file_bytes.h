// Files of the test's working directory, written and read as bytes.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace testsupport {

// Writes the bytes to the file (a host path), creating its folders.
inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  const std::filesystem::path file(path);
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The file's bytes; empty when it cannot be read.
inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Waits until the file exists (another process writes it, whole, by a rename); its bytes then,
// empty when it did not appear within a generous bound.
inline std::string WaitForFileBytes(const std::string& path) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() >= giveUp) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return FileBytes(path);
}

}  // namespace testsupport
