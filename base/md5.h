// MD5 message digests (RFC 1321). They name file contents throughout the launcher: version
// maps list the digest of every file, downloads are checked against it, and the game client
// is started with the digest of its version map. Digests are exchanged as digest text:
// 32 lowercase hexadecimal digits, high nibble first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

inline constexpr size_t kMd5DigestSize = 16;
inline constexpr size_t kMd5BlockSize = 64;
// The digest text of no bytes, the only digest an empty file has.
inline constexpr const char* kEmptyMd5Text = "d41d8cd98f00b204e9800998ecf8427e";

// The running state of one digest. Feed bytes with Update, then call Final once; `digest`
// is valid from then until the next Update.
struct Md5Context {
  uint32_t state[4];
  // The message length in bits, low word first.
  uint32_t count[2];
  // Input waiting for a complete block.
  uint8_t buffer[kMd5BlockSize];
  uint8_t digest[kMd5DigestSize];
  bool finalized;

  Md5Context();

  void Update(const void* bytes, size_t length);
  void Final();
  // Compresses one 64-byte block into `state`.
  void Transform(const uint8_t* block);
};

// The digest text of 16 digest bytes.
std::string Md5DigestText(const uint8_t* digest);

// Digests everything the stream yields until its end. `size` is the number of bytes read.
// False when the stream stopped for any reason other than reaching its end (a read error, or
// a stream already failed when handed in): the digest text then covers only what was read.
bool Md5OfStream(std::istream& stream, std::string& digestText, int64_t& size);

// Digests the file at `path` (a Windows path) and compares the result with `expectedText`
// byte for byte, so an upper-case expected text never matches. `actualText` and `size` are
// empty and 0 when the file cannot be opened or read, else the file's digest text and size.
bool FileMatchesMd5(const std::string& path, const std::string& expectedText, std::string& actualText,
                    int64_t& size);
