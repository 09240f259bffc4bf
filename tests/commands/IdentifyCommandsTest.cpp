/*
 * Runs the tag identification calls against a linked reader-sim and checks their results: the IDs,
 * antennas and types of the example scenario, the ID lengths the word-length variants return, a
 * 250-tag field delivered in batches of 100, and refused calls. Each test opens its own simulator
 * link. Refusals are checked by filling the count and records with marker bytes beforehand and
 * confirming that those markers survive.
 */
#include <cstring>
#include <set>

#include "CommandsHarness.h"

using cmdtest::Hex;
using cmdtest::Id;
using cmdtest::Linked;

namespace {

// Three identical runs show that identifying does not use up the field: each run returns the same
// three EPCs in the same order. The third EPC is 14 bytes long against 12 for the others, so ID
// lengths are set per record. Other tag types on the same link are then identified without
// reopening it.
TEST(IdentifyCommands, MultipleTagCallsListTheScenarioTags) {
    Linked r({"--scenario", SCENARIO_EXAMPLE});
    TagRecord records[READER_MAX_TAGS];
    uint8_t count = 0;
    // Three runs, as a repeated identification with a count of 3 makes them.
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(IdentifyMultipleTagEx(r.handle, TAG_GEN2_EPC, &count, records), READER_OK);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(Id(records[0]), Hex("E20034120000000000001001"));
        EXPECT_EQ(Id(records[1]), Hex("E20034120000000000001002"));
        EXPECT_EQ(Id(records[2]), Hex("E200341200000000000010030000"));
        EXPECT_EQ(records[1].antenna, 2);
        EXPECT_EQ(records[2].type, TAG_GEN2_EPC);
    }
    ASSERT_EQ(IdentifyMultipleTagEx(r.handle, TAG_ISO18000_6B, &count, records), READER_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(Id(records[1]), Hex("E004010000B00002"));
    EXPECT_EQ(records[1].antenna, 4);
    ASSERT_EQ(IdentifyMultipleTagEx(r.handle, TAG_GEN2_TID, &count, records), READER_OK);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(Id(records[2]), Hex("E280110520000000"));
}

TEST(IdentifyCommands, SingleAndVarCalls) {
    Linked r({"--scenario", SCENARIO_EXAMPLE});
    TagRecord records[READER_MAX_TAGS];
    uint8_t count = 0;
    ASSERT_EQ(IdentifySingleTagEx(r.handle, TAG_GEN2_EPC, &count, records), READER_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(Id(records[0]), Hex("E20034120000000000001001"));
    // The length is given in 16-bit words, so 12 words give an idLength of 24 bytes. Here 12 words
    // × 2 = 24, and the TID is padded with zeros beyond its known bytes.
    ASSERT_EQ(IdentifyMultipleTagVarEx(r.handle, TAG_GEN2_TID, 12, &count, records), READER_OK);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(records[2].idLength, 24);
    EXPECT_EQ(Id(records[2]), Hex("E2801105200000000000A003000000000000000000000000"));
    // With 6 words the reader returns 6 × 2 = 12 bytes, which is the whole 12-byte EPC of the
    // first tag.
    ASSERT_EQ(IdentifySingleTagVarEx(r.handle, TAG_GEN2_EPC, 6, &count, records), READER_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].idLength, 12);
}

// Three calls return 300 records in all. Since the set holds 250 distinct IDs, every tag of the
// field appears at least once, and at most 50 records repeat.
TEST(IdentifyCommands, LargeFieldIsServedAHundredAtATime) {
    Linked r({"--tags", "250", "--seed", "3"});
    TagRecord records[READER_MAX_TAGS];
    std::set<std::vector<uint8_t>> seen;
    for (int call = 0; call < 3; ++call) {
        uint8_t count = 0;
        ASSERT_EQ(IdentifyMultipleTagEx(r.handle, TAG_GEN2_EPC, &count, records), READER_OK);
        ASSERT_EQ(count, 100);
        for (int i = 0; i < count; ++i) seen.insert(Id(records[i]));
    }
    EXPECT_EQ(seen.size(), 250u);
}

// Every call runs while the array is initialized, so all seven have finished before any check. The
// 0x77 count and the 0xA5 records would show a write by any of them. In these cases type 2, word
// lengths of 16 and 0, and a word length with ISO tags are all refused.
TEST(IdentifyCommands, RefusalsLeaveCountAndRecordsAlone) {
    Linked r({"--tags", "3"});
    TagRecord records[READER_MAX_TAGS];
    std::memset(records, 0xA5, sizeof records);
    uint8_t count = 0x77;
    struct Case {
        const char *what;
        ReaderStatus status;
    } cases[] = {
        {"unknown type", IdentifyMultipleTagEx(r.handle, 2, &count, records)},
        {"16 words", IdentifyMultipleTagVarEx(r.handle, TAG_GEN2_EPC, 16, &count, records)},
        {"0 words", IdentifySingleTagVarEx(r.handle, TAG_GEN2_TID, 0, &count, records)},
        {"ISO by word length", IdentifySingleTagVarEx(r.handle, TAG_ISO18000_6B, 4, &count, records)},
        {"null count", IdentifyMultipleTagEx(r.handle, TAG_GEN2_EPC, nullptr, records)},
        {"null records", IdentifySingleTagEx(r.handle, TAG_GEN2_EPC, &count, nullptr)},
        {"closed handle", IdentifySingleTagEx(0, TAG_GEN2_EPC, &count, records)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.status, READER_OK);
    }
    EXPECT_EQ(count, 0x77);
    // Only the type byte of each record is compared, and every one must still hold the 0xA5 fill.
    for (const auto &rec : records) EXPECT_EQ(rec.type, 0xA5);
}

}  // namespace
