/*
 * Drives the Gen2 memory commands end to end through the reader library against a reader-sim child
 * process. Most tests use the example scenario, and one uses an empty generated field. They check
 * writes read back, identification seeing changed EPCs, failures leaving caller buffers untouched,
 * content lists filling only flagged areas, and EPC length setting. A fresh fixture, and so a
 * fresh child process, is made for each test, so no test sees another's writes.
 */
#include <array>
#include <cstring>

#include "CommandsHarness.h"

using cmdtest::Hex;
using cmdtest::Id;
using cmdtest::Linked;

namespace {

constexpr uint8_t kEpcBank = 1, kTidBank = 2, kUserBank = 3;

struct Gen2 : testing::Test {
    // Each test starts its own simulator on the example scenario, so bank contents begin from the
    // scenario every time.
    Linked r{{"--scenario", SCENARIO_EXAMPLE}};
    // This is passed as the last argument of every read and write; the first test checks that it
    // stays zero.
    uint8_t scratch[12] = {};

    ReaderStatus Read(uint8_t bank, uint8_t address, uint8_t words, uint8_t *data, uint32_t password = 0) {
        return Gen2ReadTagWithEpc(r.handle, password, bank, address, words, data, 1, 0, scratch);
    }
    ReaderStatus Write(uint8_t bank, uint8_t address, const std::vector<uint8_t> &data, uint32_t password = 0) {
        return Gen2WriteTagWithEpc(r.handle, password, bank, address, uint8_t(data.size() / 2), data.data(), 1, 0,
                                   scratch);
    }
    std::vector<uint8_t> ReadBack(uint8_t bank, uint8_t address, uint8_t words) {
        std::array<uint8_t, READER_GEN2_READ_BYTES> buf{};
        EXPECT_EQ(Read(bank, address, words, buf.data()), READER_OK);
        // Only the requested words are returned; the rest of the buffer is ignored.
        return std::vector<uint8_t>(buf.begin(), buf.begin() + 2 * words);
    }
};

TEST_F(Gen2, WordAndMultiWordWritesAreReadBackAndIdentified) {
    ASSERT_EQ(Write(kUserBank, 0, {0x01, 0x02}), READER_OK);
    EXPECT_EQ(ReadBack(kUserBank, 0, 1), (std::vector<uint8_t>{0x01, 0x02}));

    const auto epc = Hex("0102030405060708090A0B0C");
    // EPC-bank word 2 is where the EPC starts, after the CRC and PC words. Writing 6 words there
    // replaces the first tag's EPC and recomputes its CRC.
    ASSERT_EQ(Write(kEpcBank, 2, epc), READER_OK);
    EXPECT_EQ(ReadBack(kEpcBank, 2, 6), epc);
    TagRecord records[READER_MAX_TAGS];
    uint8_t count = 0;
    ASSERT_EQ(IdentifyMultipleTagEx(r.handle, TAG_GEN2_EPC, &count, records), READER_OK);
    ASSERT_EQ(count, 3);
    // The first record is the singled-out tag, the one just written, because the first multi-tag
    // round starts at index 0.
    EXPECT_EQ(Id(records[0]), epc);
    EXPECT_EQ(Id(records[1]), Hex("E20034120000000000001002"));
    for (uint8_t b : scratch) EXPECT_EQ(b, 0) << "the scratch area is the caller's alone";
}

TEST_F(Gen2, ReadOfZeroWordsSucceedsAndWritesNothing) {
    std::array<uint8_t, READER_GEN2_READ_BYTES> buf;
    buf.fill(0x66);
    EXPECT_EQ(Read(kUserBank, 0, 0, buf.data()), READER_OK);
    for (uint8_t b : buf) EXPECT_EQ(b, 0x66);
    // A zero-word write with a null data pointer is a valid request.
    EXPECT_EQ(Gen2WriteTagWithEpc(r.handle, 0, kUserBank, 0, 0, nullptr, 1, 0, scratch), READER_OK);
}

TEST_F(Gen2, FailuresLeaveTheBufferAlone) {
    std::array<uint8_t, READER_GEN2_READ_BYTES + 8> buf;
    buf.fill(0x5C);
    struct Case {
        const char *what;
        uint8_t bank, address, words;
    } cases[] = {
        {"65 words, refused before sending", kUserBank, 0, 65},
        {"past USER", kUserBank, 30, 4},
        {"past TID", kTidBank, 0, 13},
        {"address 255", kEpcBank, 255, 1},
        {"unknown bank", 9, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(Read(c.bank, c.address, c.words, buf.data()), READER_OK);
    }
    EXPECT_NE(Read(kUserBank, 0, 1, nullptr), READER_OK);
    EXPECT_NE(Read(kUserBank, 0, 1, buf.data(), 0x11111111), READER_OK) << "wrong access password";
    // TID writes fail because a Gen2Tag's TID area starts permanently locked.
    EXPECT_NE(Write(kTidBank, 0, {1, 2}), READER_OK);
    for (uint8_t b : buf) EXPECT_EQ(b, 0x5C);
}

TEST_F(Gen2, ContentListFillsOnlyTheFlaggedAreas) {
    ASSERT_EQ(Write(kUserBank, 0, Hex("48656C6C6F2C207761726568")), READER_OK);
    ContentListRecord rec;
    std::memset(&rec, 0xEE, sizeof rec);
    // The flags select the areas: 0x01 EPC, 0x02 TID and 0x04 USER.
    rec.flags = 0x06;  // TID and USER
    rec.epcWords = 6;
    rec.tidWords = 4;
    rec.userWords = 6;
    ASSERT_EQ(Gen2TagContentList(r.handle, &rec), READER_OK);
    // The header comes back as it was sent.
    EXPECT_EQ(rec.flags, 0x06);
    EXPECT_EQ(rec.tidWords, 4);
    EXPECT_EQ(std::vector<uint8_t>(rec.tid, rec.tid + 8), ReadBack(kTidBank, 0, 4));
    EXPECT_EQ(std::vector<uint8_t>(rec.user, rec.user + 12), Hex("48656C6C6F2C207761726568"));
    EXPECT_EQ(rec.user[12], 0xEE) << "USER words past the count";
    EXPECT_EQ(rec.epc[0], 0xEE) << "EPC area not asked for";

    ContentListRecord tooMuch{};
    tooMuch.flags = 0x01;
    // Sixteen EPC words is past the 15 the EPC bank has room for.
    tooMuch.epcWords = 16;
    EXPECT_NE(Gen2TagContentList(r.handle, &tooMuch), READER_OK);
    // Counts of areas not asked for are not limits.
    ContentListRecord epcOnly{};
    epcOnly.flags = 0x01;
    epcOnly.epcWords = 6;
    epcOnly.tidWords = 200;
    ASSERT_EQ(Gen2TagContentList(r.handle, &epcOnly), READER_OK);
    EXPECT_EQ(std::vector<uint8_t>(epcOnly.epc, epcOnly.epc + 12), Hex("E20034120000000000001001"));
}

TEST_F(Gen2, InitSetsTheEpcLengthSeenByIdentification) {
    // Fifteen words is the largest length, and it makes the EPC record 30 bytes.
    ASSERT_EQ(InitGen2Tag(r.handle, 15), READER_OK);
    TagRecord records[READER_MAX_TAGS];
    uint8_t count = 0;
    ASSERT_EQ(IdentifySingleTagEx(r.handle, TAG_GEN2_EPC, &count, records), READER_OK);
    EXPECT_EQ(records[0].idLength, 30);
    // EPC-bank word 1 is the PC word, and its first byte's top five bits are the length.
    EXPECT_EQ(ReadBack(kEpcBank, 1, 1)[0] >> 3, 15);
    // Lengths outside 6-15 are refused.
    EXPECT_NE(InitGen2Tag(r.handle, 5), READER_OK);
    EXPECT_NE(InitGen2Tag(r.handle, 16), READER_OK);
}

TEST(Gen2Empty, NoTagInTheFieldIsAFailure) {
    // `--tags 0` gives a field with no tags, so each memory command finds no tag to act on.
    Linked r({"--tags", "0"});
    uint8_t buf[READER_GEN2_READ_BYTES];
    uint8_t scratch[12];
    const uint8_t word[2] = {1, 2};
    EXPECT_NE(Gen2ReadTagWithEpc(r.handle, 0, kUserBank, 0, 1, buf, 1, 0, scratch), READER_OK);
    EXPECT_NE(Gen2WriteTagWithEpc(r.handle, 0, kUserBank, 0, 1, word, 1, 0, scratch), READER_OK);
    ContentListRecord rec{};
    rec.flags = 1;
    rec.epcWords = 6;
    EXPECT_NE(Gen2TagContentList(r.handle, &rec), READER_OK);
    EXPECT_NE(InitGen2Tag(r.handle, 6), READER_OK);
}

}  // namespace
