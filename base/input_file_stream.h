// A C++ input stream on a file named by a Windows path, read through the Windows file API, so
// code that reads a file as a stream (digests, whole-file reads) opens it the way every other
// file of the launcher is opened.
#pragma once

#include <windows.h>

#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "base/file_handle.h"

// Reads the file through a buffer of its own and seeks on the file itself. The file is opened
// for reading with every kind of sharing, as the C library's streams open it, so the stream is
// refused only while another handle holds the file without sharing reading. A read error makes
// the stream bad, as a failed read of a file stream does.
class InputFileBuffer : public std::streambuf {
 public:
  explicit InputFileBuffer(const std::wstring& path);

  bool is_open() const { return file_.valid(); }

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  FileHandle file_;
  std::unique_ptr<char[]> buffer_;
};

// The stream over an InputFileBuffer. Narrow paths are in the ANSI code page.
class InputFileStream : public std::istream {
 public:
  explicit InputFileStream(const std::wstring& path);
  explicit InputFileStream(const std::string& path);

  // False when the file could not be opened; the stream is then failed from the start.
  bool is_open() const { return buffer_.is_open(); }

 private:
  InputFileBuffer buffer_;
};
