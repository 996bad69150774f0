#include "base/md5.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include <windows.h>

#include "base/input_file_stream.h"

namespace {

constexpr uint32_t kInitialState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

// Streams and files are read in blocks this large: big enough that a file costs few reads,
// small enough to stay in the processor's cache while it is digested.
constexpr size_t kReadBlockSize = 64 * 1024;

uint32_t LoadLittleEndian(const uint8_t* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
  } else {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
  }
}

void StoreLittleEndian(uint32_t word, uint8_t* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(word >> (8 * i));
}

// The four round functions, in forms equal to the textbook ones that shorten the chain of
// operations waiting on the newest word: G's two halves never share a set bit, so they are
// added, and the half that does not need `x` is ready early.
uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) + (y & ~z); }
uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// One of the 64 steps. `b` is the word the previous step produced; everything that does not
// depend on it is summed first.
template <uint32_t (*Round)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, int shift, uint32_t constant) {
  a = b + std::rotl(a + word + constant + Round(b, c, d), shift);
}

}  // namespace

Md5Context::Md5Context() : count{0, 0}, buffer{}, digest{}, finalized(false) {
  std::memcpy(state, kInitialState, sizeof state);
}

void Md5Context::Update(const void* bytes, size_t length) {
  finalized = false;
  const uint8_t* input = static_cast<const uint8_t*>(bytes);
  size_t pending = (count[0] >> 3) % kMd5BlockSize;

  // The bit count is kept modulo 2^64, as the padding records it.
  uint64_t bits = (uint64_t{count[1]} << 32 | count[0]) + (uint64_t{length} << 3);
  count[0] = static_cast<uint32_t>(bits);
  count[1] = static_cast<uint32_t>(bits >> 32);

  if (pending > 0) {
    size_t take = std::min(kMd5BlockSize - pending, length);
    std::memcpy(buffer + pending, input, take);
    input += take;
    length -= take;
    if (pending + take < kMd5BlockSize) return;
    Transform(buffer);
  }
  // Whole blocks are digested where they lie, without a copy.
  for (; length >= kMd5BlockSize; input += kMd5BlockSize, length -= kMd5BlockSize) Transform(input);
  std::memcpy(buffer, input, length);
}

void Md5Context::Final() {
  if (finalized) return;
  uint8_t bitCount[8];
  StoreLittleEndian(count[0], bitCount);
  StoreLittleEndian(count[1], bitCount + 4);

  // 0x80, then zeros up to 56 bytes past a block boundary, then the bit count.
  static constexpr uint8_t kPadding[kMd5BlockSize] = {0x80};
  size_t pending = (count[0] >> 3) % kMd5BlockSize;
  size_t padLength = pending < 56 ? 56 - pending : 120 - pending;
  Update(kPadding, padLength);
  Update(bitCount, sizeof bitCount);

  for (int i = 0; i < 4; ++i) StoreLittleEndian(state[i], digest + 4 * i);
  finalized = true;
}

void Md5Context::Transform(const uint8_t* block) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(block + 4 * i);
  uint32_t a = state[0];
  uint32_t b = state[1];
  uint32_t c = state[2];
  uint32_t d = state[3];

  // Round 1.
  Step<F>(a, b, c, d, x[0], 7, 0xd76aa478);
  Step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
  Step<F>(c, d, a, b, x[2], 17, 0x242070db);
  Step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
  Step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);
  Step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
  Step<F>(c, d, a, b, x[6], 17, 0xa8304613);
  Step<F>(b, c, d, a, x[7], 22, 0xfd469501);
  Step<F>(a, b, c, d, x[8], 7, 0x698098d8);
  Step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
  Step<F>(c, d, a, b, x[10], 17, 0xffff5bb1);
  Step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
  Step<F>(a, b, c, d, x[12], 7, 0x6b901122);
  Step<F>(d, a, b, c, x[13], 12, 0xfd987193);
  Step<F>(c, d, a, b, x[14], 17, 0xa679438e);
  Step<F>(b, c, d, a, x[15], 22, 0x49b40821);
  // Round 2.
  Step<G>(a, b, c, d, x[1], 5, 0xf61e2562);
  Step<G>(d, a, b, c, x[6], 9, 0xc040b340);
  Step<G>(c, d, a, b, x[11], 14, 0x265e5a51);
  Step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aa);
  Step<G>(a, b, c, d, x[5], 5, 0xd62f105d);
  Step<G>(d, a, b, c, x[10], 9, 0x02441453);
  Step<G>(c, d, a, b, x[15], 14, 0xd8a1e681);
  Step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8);
  Step<G>(a, b, c, d, x[9], 5, 0x21e1cde6);
  Step<G>(d, a, b, c, x[14], 9, 0xc33707d6);
  Step<G>(c, d, a, b, x[3], 14, 0xf4d50d87);
  Step<G>(b, c, d, a, x[8], 20, 0x455a14ed);
  Step<G>(a, b, c, d, x[13], 5, 0xa9e3e905);
  Step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8);
  Step<G>(c, d, a, b, x[7], 14, 0x676f02d9);
  Step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8a);
  // Round 3.
  Step<H>(a, b, c, d, x[5], 4, 0xfffa3942);
  Step<H>(d, a, b, c, x[8], 11, 0x8771f681);
  Step<H>(c, d, a, b, x[11], 16, 0x6d9d6122);
  Step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
  Step<H>(a, b, c, d, x[1], 4, 0xa4beea44);
  Step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
  Step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);
  Step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
  Step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);
  Step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
  Step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);
  Step<H>(b, c, d, a, x[6], 23, 0x04881d05);
  Step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);
  Step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
  Step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8);
  Step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);
  // Round 4.
  Step<I>(a, b, c, d, x[0], 6, 0xf4292244);
  Step<I>(d, a, b, c, x[7], 10, 0x432aff97);
  Step<I>(c, d, a, b, x[14], 15, 0xab9423a7);
  Step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
  Step<I>(a, b, c, d, x[12], 6, 0x655b59c3);
  Step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
  Step<I>(c, d, a, b, x[10], 15, 0xffeff47d);
  Step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
  Step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);
  Step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
  Step<I>(c, d, a, b, x[6], 15, 0xa3014314);
  Step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
  Step<I>(a, b, c, d, x[4], 6, 0xf7537e82);
  Step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
  Step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);
  Step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

std::string Md5DigestText(const uint8_t* digest) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string text(2 * kMd5DigestSize, '0');
  for (size_t i = 0; i < kMd5DigestSize; ++i) {
    text[2 * i] = kHexDigits[digest[i] >> 4];
    text[2 * i + 1] = kHexDigits[digest[i] & 0x0f];
  }
  return text;
}

bool Md5OfStream(std::istream& stream, std::string& digestText, int64_t& size) {
  size = 0;
  Md5Context context;
  auto block = std::make_unique<char[]>(kReadBlockSize);
  // A stream that fails without reaching its end (a read error) stops here too; waiting for
  // its end would never finish.
  while (stream.good()) {
    stream.read(block.get(), kReadBlockSize);
    std::streamsize read = stream.gcount();
    if (read <= 0) continue;
    context.Update(block.get(), static_cast<size_t>(read));
    size += read;
  }
  context.Final();
  digestText = Md5DigestText(context.digest);
  return stream.eof() && !stream.bad();
}

bool FileMatchesMd5(const std::string& path, const std::string& expectedText, std::string& actualText,
                    int64_t& size) {
  actualText.clear();
  size = 0;
  InputFileStream file(path);
  if (!file.is_open()) return false;

  std::string digestText;
  int64_t bytesRead = 0;
  if (!Md5OfStream(file, digestText, bytesRead)) return false;
  actualText = digestText;
  size = bytesRead;
  return expectedText == actualText;
}
