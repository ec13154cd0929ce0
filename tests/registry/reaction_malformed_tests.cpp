// Stored reaction records at the edges of their numbers: whatever an intact value holds, a take is
// recorded without overflow and the value written back is intact.
#include "registry/reaction_record.h"

#include "platform/base/registry.h"

#include "tests/support/reaction_value.h"
#include "tests/support/registry_home.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Writes raw reaction values into the registry, lets a ReactionRecord open and update them, then
// reads the stored bytes back. Encode builds the input and Decode checks the output, so both
// numbers and check byte are covered. The record lives in an inner block and is destroyed before
// the read back, so a write made by Update or at destruction is seen.
TEST(ReactionRecordEdges, ExtremeNumbersUpdateWithoutOverflow) {
  struct Case {
    const char* name;
    int32_t count, average, take;
    int32_t newCount, newAverage;
  };
  // Averages follow (3 * average + take) / 4: the first row gives (3000 + 2000) / 4 = 1250. Three
  // times INT32_MAX needs 64 bits, hence 3LL in the mixed row, which comes to 1073741823.
  const Case cases[] = {
      {"count at its largest stays there", INT32_MAX, 1000, 2000, INT32_MAX, 1250},
      {"count one below its largest", INT32_MAX - 1, 0, 4, INT32_MAX, 1},
      {"negative count goes up by one", -5, 100, 100, -4, 100},
      {"largest average and take", 3, INT32_MAX, INT32_MAX, 4, INT32_MAX},
      {"smallest average and take", 3, INT32_MIN, INT32_MIN, 4, INT32_MIN},
      {"largest average, smallest take", 3, INT32_MAX, INT32_MIN, 4, (INT32_MIN + 3LL * INT32_MAX) / 4},
      {"count -1 becomes 0", -1, 7, 11, 0, 8},
  };
  for (const Case& c : cases) {
    RegistryHome home;
    BYTE bytes[ReactionRecord::kValueBytes];
    ReactionRecord::Encode(c.count, c.average, bytes);
    StoreReactionValue(bytes, sizeof bytes);
    {
      ReactionRecord record("Hotarubi");
      ASSERT_FALSE(record.IsInvalid()) << c.name;
      record.Update(c.take);
      EXPECT_EQ(record.Count(), c.newCount) << c.name;
      EXPECT_EQ(record.Average(), c.newAverage) << c.name;
    }
    std::vector<BYTE> after = StoredReactionValue();
    // Decode takes a bare pointer, so the length must be proved before it reads.
    ASSERT_EQ(after.size(), 9u) << c.name;
    int32_t count = 0, average = 0;
    ASSERT_TRUE(ReactionRecord::Decode(after.data(), count, average)) << c.name;
    EXPECT_EQ(count, c.newCount) << c.name;
    EXPECT_EQ(average, c.newAverage) << c.name;
  }
}

TEST(ReactionRecordEdges, EveryWrongLengthIsLeftAlone) {
  BYTE good[ReactionRecord::kValueBytes];
  ReactionRecord::Encode(5, 1000, good);
  for (DWORD size = 0; size <= 40; ++size) {
    if (size == ReactionRecord::kValueBytes) continue;
    RegistryHome home;
    std::vector<BYTE> value(size);
    // Lengths above 9 start with an intact value, and 18, 27 and 36 are whole copies of it, so
    // only the length can give them away.
    for (DWORD i = 0; i < size; ++i) value[i] = good[i % ReactionRecord::kValueBytes];
    StoreReactionValue(value.data(), size);
    {
      ReactionRecord record("Hotarubi");
      EXPECT_TRUE(record.IsInvalid()) << size << " bytes";
      record.Update(1500);
    }
    EXPECT_EQ(StoredReactionValue(), value) << size << " bytes";
  }
}

TEST(ReactionRecordEdges, CheckByteCatchesEverySingleByteChange) {
  BYTE good[ReactionRecord::kValueBytes];
  ReactionRecord::Encode(123, 4567, good);
  for (int at = 0; at < ReactionRecord::kValueBytes; ++at) {
    // In a byte, adding 0x80 flips the top bit and adding 0xFF subtracts 1. None of these is 0
    // modulo 256, so the byte really changes.
    for (int delta : {1, 0x80, 0xFF}) {
      BYTE bad[ReactionRecord::kValueBytes];
      std::copy(good, good + ReactionRecord::kValueBytes, bad);
      bad[at] = static_cast<BYTE>(bad[at] + delta);
      int32_t count = -7, average = -7;
      EXPECT_FALSE(ReactionRecord::Decode(bad, count, average)) << "byte " << at << " + " << delta;
      EXPECT_EQ(count, -7) << "a failed check leaves the outputs alone";
    }
  }
}

}  // namespace
