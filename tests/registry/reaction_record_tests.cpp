// The reaction-time record: only an intact value is maintained; a missing or damaged one stays as it is.
#include "registry/reaction_record.h"

#include "platform/base/registry.h"

#include "tests/support/reaction_value.h"
#include "tests/support/registry_home.h"

#include <gtest/gtest.h>

namespace {

// Builds encoded values, intact or deliberately damaged, and checks how ReactionRecord reads,
// updates or refuses them. Intact input must come back as the exact encoding of the new numbers,
// while refused input must come back byte for byte. Stored values are read only after the record's
// inner block has ended, so anything written at destruction counts too.
std::vector<BYTE> Encoded(int32_t count, int32_t average) {
  std::vector<BYTE> bytes(ReactionRecord::kValueBytes);
  ReactionRecord::Encode(count, average, bytes.data());
  return bytes;
}

TEST(ReactionRecord, ByteLayout) {
  // count 5 and average 1000, inverted and little-endian around the check byte.
  std::vector<BYTE> bytes = Encoded(5, 1000);
  // Inverted, 5 is 0xFFFFFFFA and 1000 is 0xFFFFFC17, both stored low byte first. The other eight
  // bytes add up to 0x708, whose low byte is the check byte 0x08.
  EXPECT_EQ(bytes, (std::vector<BYTE>{0xFA, 0xFF, 0xFF, 0xFF, 0x08, 0x17, 0xFC, 0xFF, 0xFF}));
  int32_t count = 0, average = 0;
  ASSERT_TRUE(ReactionRecord::Decode(bytes.data(), count, average));
  EXPECT_EQ(count, 5);
  EXPECT_EQ(average, 1000);
  bytes[4] ^= 1;
  EXPECT_FALSE(ReactionRecord::Decode(bytes.data(), count, average));
}

TEST(ReactionRecord, UpdatesAnIntactRecord) {
  struct Case {
    const char* name;
    int32_t count, average, take;
    int32_t newCount, newAverage;
  };
  // A count of 0 ignores the stored 777. Otherwise the old average weighs three parts in four:
  // (3000 + 2001) / 4 = 1250.25 gives 1250, and (-9 + 0) / 4 = -2.25 gives -2, where rounding down
  // would give -3.
  const Case cases[] = {
      {"first take sets the average", 0, 777, 1234, 1, 1234},
      {"running average", 5, 1000, 2001, 6, 1250},
      {"truncates toward zero", 1, 1, 2, 2, 1},
      {"negative average truncates toward zero", 1, -3, 0, 2, -2},
  };
  for (const Case& c : cases) {
    RegistryHome home;
    StoreReactionValue(Encoded(c.count, c.average));
    {
      ReactionRecord record("Hotarubi");
      EXPECT_FALSE(record.IsInvalid()) << c.name;
      record.Update(c.take);
      EXPECT_EQ(record.Count(), c.newCount) << c.name;
      EXPECT_EQ(record.Average(), c.newAverage) << c.name;
    }
    EXPECT_EQ(StoredReactionValue(), Encoded(c.newCount, c.newAverage)) << c.name;
  }
}

TEST(ReactionRecord, MissingOrDamagedValuesAreLeftAlone) {
  std::vector<BYTE> badSum = Encoded(5, 1000);
  // Index 4 is the check byte, so both numbers stay intact and only the sum disagrees.
  badSum[4] += 1;
  std::vector<BYTE> eight = Encoded(5, 1000);
  eight.pop_back();
  std::vector<BYTE> ten = Encoded(5, 1000);
  ten.push_back(0);
  struct Case {
    const char* name;
    std::vector<BYTE> stored;
  };
  const Case cases[] = {{"bad check byte", badSum}, {"8 bytes", eight}, {"10 bytes", ten}, {"empty", {}}};
  for (const Case& c : cases) {
    RegistryHome home;
    StoreReactionValue(c.stored);
    {
      ReactionRecord record("Hotarubi");
      EXPECT_TRUE(record.IsInvalid()) << c.name;
      record.Update(1500);
      // A refused record reports a count of 0, not the stored 5, and a take does not raise it.
      EXPECT_EQ(record.Count(), 0) << c.name;
    }
    EXPECT_EQ(StoredReactionValue(), c.stored) << c.name;
  }

  // Here no value is stored at all, unlike the "empty" case, where a value of zero length exists.
  RegistryHome home;
  {
    ReactionRecord record("Hotarubi");
    EXPECT_TRUE(record.IsInvalid());
    record.Update(1500);
  }
  HKEY key = nullptr;
  // RegOpenKeyEx never creates a key, so looking cannot disturb the result.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kReactionKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND) << "nothing is created";
  EXPECT_FALSE(std::filesystem::exists(home.StoreFile()));
}

}  // namespace
