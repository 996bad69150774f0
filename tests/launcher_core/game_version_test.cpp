/*
 * Checks how three-part game versions are ordered and how a pre-download is accepted or refused.
 * The first test hands text to CompareVersions and expects 1 for a usable offer, or a code from 0
 * down to -7 that tells which check stopped it. The second parses the text into GameVersion values
 * and compares those directly, so an ordering error shows there apart from the offer's rules.
 */
#include <gtest/gtest.h>

#include <string>

#include "launcher/core/game_version.h"

namespace {

TEST(CompareVersions, DecidesWhetherAPreDownloadIsWorthOffering) {
  struct Case {
    const char* version;
    const char* installed;
    const char* target;
    int32_t expected;
  };
  // Where several checks could stop an offer, the earlier one gives the code: with everything
  // blank the result is 0, not -1. Against target 1_0_7, version 1_0_8 goes past it (-5) and 1_0_6
  // falls short of it (-7).
  const Case cases[] = {
      {"", "1_0_5", "", 0},
      {"", "", "", 0},
      {"1_0_6", "", "", -1},
      {"1.0.6", "1_0_5", "", -2},
      {"1_0", "1_0_5", "", -2},
      {"x_0_6", "1_0_5", "", -2},
      {"1_0_99999999999", "1_0_5", "", -2},
      {"1_0_6", "1_0", "", -3},
      {"1_0_6", "1_0_5", "1_x", -4},
      {"1_0_6", "1_0_5", "1_0", -4},
      {"1_0_8", "1_0_5", "1_0_7", -5},
      {"1_0_5", "1_0_5", "", -6},
      {"1_0_4", "1_0_5", "", -6},
      {"1_2_4", "1_0_5", "", -6},  // the third part decides before the second
      {"1_0_6", "1_0_5", "1_0_7", -7},
      {"1_0_7", "1_0_5", "1_0_7", 1},
      {"1_0_7", "1_0_5", "1_00_07", 1},  // parts compare as numbers
      {"1_0_6", "1_0_5", "1_0_5", 1},    // the target equals the installed version: not checked
      {"1_1_6", "1_0_5", "", 1},
      {"2_0_0", "1_9_9", "", 1},
      {"1_0_5_", "1_0_4", "", 1},  // one trailing "_" still makes three parts
      {" +1_0_6", "1_0_5", "", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareVersions(c.version, c.installed, c.target), c.expected)
        << c.version << " over " << c.installed << " for " << c.target;
  }
}

TEST(GameVersionOrder, IsFirstThenThirdThenSecondPart) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"1_2_3", "1_1_4", -1}, {"1_1_4", "1_9_3", 1}, {"2_0_0", "1_9_9", 1},
      {"1_1_3", "1_2_3", -1}, {"1_0_5", "1_00_005", 0}, {"-1_0_0", "0_0_0", -1},
  };
  for (const Case& c : cases) {
    GameVersion a;
    GameVersion b;
    ASSERT_TRUE(ParseGameVersion(c.a, a)) << c.a;
    ASSERT_TRUE(ParseGameVersion(c.b, b)) << c.b;
    EXPECT_EQ(CompareGameVersions(a, b), c.expected) << c.a << " vs " << c.b;
    // Swapping the operands must flip the sign, and equal versions must stay 0.
    EXPECT_EQ(CompareGameVersions(b, a), -c.expected) << c.b << " vs " << c.a;
  }
}

}  // namespace
