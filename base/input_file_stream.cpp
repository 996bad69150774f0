/*
 * Feeds a standard input stream from a Windows file handle, one block of up to kBufferSize bytes
 * at a time. The stream calls underflow when the buffer is used up, and seekoff for both seeking
 * and telling the position. The handle's position stands at the end of the buffered block, so each
 * seek has to allow for the unread rest and then drop the buffer.
 */
#include "base/input_file_stream.h"

#include <ios>

#include "base/text_encoding.h"

namespace {

constexpr DWORD kBufferSize = 1 << 16;

}  // namespace

InputFileBuffer::InputFileBuffer(const std::wstring& path)
    : file_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
      buffer_(new char[kBufferSize]) {
  setg(buffer_.get(), buffer_.get(), buffer_.get());
}

InputFileBuffer::int_type InputFileBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (!file_.valid()) return traits_type::eof();
  DWORD read = 0;
  // The stream catches this and turns bad, which tells a broken read from the file's end.
  if (!ReadFile(file_.get(), buffer_.get(), kBufferSize, &read, nullptr)) {
    throw std::ios_base::failure("reading the file failed");
  }
  setg(buffer_.get(), buffer_.get(), buffer_.get() + read);
  if (read == 0) return traits_type::eof();
  return traits_type::to_int_type(*gptr());
}

InputFileBuffer::pos_type InputFileBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                   std::ios_base::openmode which) {
  const pos_type failed(off_type(-1));
  if (!file_.valid() || !(which & std::ios_base::in)) return failed;
  DWORD method = FILE_BEGIN;
  if (direction == std::ios_base::cur) {
    // The file's own position is ahead of the reader by what the buffer still holds.
    offset -= egptr() - gptr();
    method = FILE_CURRENT;
  } else if (direction == std::ios_base::end) {
    method = FILE_END;
  }
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(file_.get(), distance, &position, method)) return failed;
  // Emptied only once the move has succeeded, so a refused seek leaves the reader where it was.
  setg(buffer_.get(), buffer_.get(), buffer_.get());
  return pos_type(off_type(position.QuadPart));
}

InputFileBuffer::pos_type InputFileBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

InputFileStream::InputFileStream(const std::wstring& path) : std::istream(nullptr), buffer_(path) {
  // The base is built before buffer_ exists and so starts with a null buffer, which sets badbit;
  // rdbuf clears the state, so failbit must be set after it.
  rdbuf(&buffer_);
  if (!buffer_.is_open()) setstate(std::ios_base::failbit);
}

InputFileStream::InputFileStream(const std::string& path)
    : InputFileStream(WideFromMultiByte(path, kAnsiCodePage)) {}
