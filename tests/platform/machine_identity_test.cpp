/*
 * Checks two ways a program can identify its machine: the computer name, compared with what
 * gethostname gives, and the processor's vendor text from CPUID. The two tests share no state.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include <intrin.h>
#include <windows.h>

namespace {

TEST(GetComputerNameA, IsTheHostNamesFirstLabelInUpperCase) {
  char hostName[256] = {};
  // Passing one byte less than the buffer leaves the last zero in place, so the name stays
  // terminated.
  ASSERT_EQ(gethostname(hostName, sizeof hostName - 1), 0);
  std::string expected(hostName, std::strcspn(hostName, "."));
  expected.resize(std::min<size_t>(expected.size(), MAX_COMPUTERNAME_LENGTH));
  for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  // The size changes meaning between calls: after the overflow it counts the null, after success
  // it does not. "HOST" gives 5, then 4.
  DWORD size = 0;
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(GetComputerNameA(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  ASSERT_EQ(size, expected.size() + 1);

  std::string name(size, 'x');
  EXPECT_TRUE(GetComputerNameA(name.data(), &size));
  EXPECT_EQ(size, expected.size());
  EXPECT_EQ(std::string(name.c_str()), expected);
}

TEST(Cpuid, LeafZeroGivesTheVendorSignature) {
  int registers[4] = {};
  __cpuid(registers, 0);
  EXPECT_GE(registers[0], 1);  // the highest standard leaf

  // The vendor text is EBX, EDX, ECX in that order ("GenuineIntel", "AuthenticAMD", ...).
  char vendor[12];
  // __cpuid stores EAX, EBX, ECX, EDX in that order, hence the indexes 1, 3, 2.
  std::memcpy(vendor, &registers[1], 4);
  std::memcpy(vendor + 4, &registers[3], 4);
  std::memcpy(vendor + 8, &registers[2], 4);
  EXPECT_TRUE(std::all_of(vendor, vendor + 12, [](char c) { return std::isprint(static_cast<unsigned char>(c)); }))
      << std::string(vendor, 12);
}

}  // namespace
