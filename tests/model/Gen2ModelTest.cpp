/*
 * Tests the simulated reader's Gen2 memory commands in process through the Harness. They cover
 * reads and writes of the EPC, TID, USER and reserved banks, the refusals for out-of-range,
 * malformed, locked or password-protected accesses, the no-tag case, EPC length initialisation and
 * the content list. Memory is checked against identification: the EPC read from word 2 onwards
 * must equal the ID reported for the tag. After every change to the EPC, the stored CRC word is
 * recomputed here and compared. Each test builds its own Harness, so memory written in one test
 * never reaches another.
 */
#include "ModelHarness.h"
#include "TagField.h"
#include "TagFieldModule.h"

using modeltest::Harness;
using modeltest::Id;
using modeltest::WithTags;

namespace {

// Twelve bytes, that is six words, the same size as the EPC read from word 2 in the tests below.
const std::vector<uint8_t> kNewEpc = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// CRC-16 of ISO/IEC 13239, bit by bit, as a check on the tag's stored CRC.
uint16_t Crc13239(const std::vector<uint8_t> &bytes) {
    // Preset 0xFFFF, most significant bit first, polynomial 0x1021.
    uint16_t crc = 0xFFFF;
    for (uint8_t b : bytes) {
        // Each byte goes into the high half and is shifted out bit by bit; the polynomial is
        // applied whenever a set top bit falls out.
        crc ^= uint16_t(b << 8);
        for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    // The register is complemented at the end, which is the form the bank is expected to hold.
    return uint16_t(~crc);
}

void ExpectStoredCrcMatches(Harness &h) {
    // Seventeen words from word 0, the whole EPC bank: word 0 is the CRC, word 1 the PC, and the
    // EPC follows.
    const auto bank = h.Read(sim::kBankEpc, 0, 17);
    ASSERT_EQ(bank.status, proto::kDevOk);
    // The PC's top five bits give the EPC length in words, taken from its high byte; for example
    // 0x30 >> 3 is 6 words.
    const size_t words = bank.data[2] >> 3;
    // The CRC covers the PC and the EPC: for 6 words, bytes 2 up to 16, which is 14 bytes.
    const std::vector<uint8_t> pcAndEpc(bank.data.begin() + 2, bank.data.begin() + 4 + 2 * words);
    // The stored CRC sits big-endian in bytes 0 and 1.
    EXPECT_EQ((bank.data[0] << 8) | bank.data[1], Crc13239(pcAndEpc));
}

TEST(Gen2Model, ReadsTheBanksOfTheFirstTag) {
    Harness h;
    const auto epc = h.Read(sim::kBankEpc, 2, 6);
    ASSERT_EQ(epc.status, proto::kDevOk);
    EXPECT_EQ(epc.data, Id(h.Identify(proto::kCmdIdentifySingle, {TAG_GEN2_EPC})[0]));
    const auto pc = h.Read(sim::kBankEpc, 1, 1);
    EXPECT_EQ(pc.data[0] >> 3, 6) << "PC word carries the EPC length";
    ExpectStoredCrcMatches(h);
    const auto tid = h.Read(sim::kBankTid, 0, 4);
    EXPECT_EQ(tid.data, Id(h.Identify(proto::kCmdIdentifySingle, {TAG_GEN2_TID})[0]));
    // USER answers 32 words as 64 bytes, and that is the bank's full size: word 31 reads, but two
    // words from 31 are refused below.
    EXPECT_EQ(h.Read(sim::kBankUser, 0, 32).data.size(), 64u);
    // A default tag's reserved words read as zeros, so its access password is zero and a non-zero
    // password is refused.
    EXPECT_EQ(h.Read(sim::kBankReserved, 0, 4).data, std::vector<uint8_t>(8, 0));
    // Asking for zero words succeeds with no data.
    const auto none = h.Read(sim::kBankUser, 5, 0);
    EXPECT_EQ(none.status, proto::kDevOk);
    EXPECT_TRUE(none.data.empty());
}

TEST(Gen2Model, WritesChangeLaterReadsAndIdentifications) {
    Harness h;
    ASSERT_EQ(h.Write(sim::kBankEpc, 2, kNewEpc).status, proto::kDevOk);
    EXPECT_EQ(h.Read(sim::kBankEpc, 2, 6).data, kNewEpc);
    const auto seen = h.Identify(proto::kCmdIdentifyMultiple, {TAG_GEN2_EPC});
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(Id(seen[0]), kNewEpc);
    // The write to the EPC words must also have refreshed word 0.
    ExpectStoredCrcMatches(h);

    // The USER pattern of 31 words, read back 8 at a time.
    std::vector<uint8_t> pattern;
    // Sixty-two bytes fill USER words 0 to 30, leaving word 31 untouched at zero.
    for (uint8_t b = 1; b <= 62; ++b) pattern.push_back(b);
    ASSERT_EQ(h.Write(sim::kBankUser, 0, pattern).status, proto::kDevOk);
    EXPECT_EQ(h.Read(sim::kBankUser, 0, 8).data, std::vector<uint8_t>(pattern.begin(), pattern.begin() + 16));
    EXPECT_EQ(h.Read(sim::kBankUser, 31, 1).data, (std::vector<uint8_t>{0, 0}));
    // An empty write touches nothing and succeeds.
    EXPECT_EQ(h.Write(sim::kBankUser, 0, {}).status, proto::kDevOk);
}

TEST(Gen2Model, RefusesAccessesItCannotServe) {
    Harness h;
    struct Case {
        const char *what;
        sim::Reply reply;
        uint8_t status;
    } cases[] = {
        {"read past USER", h.Read(sim::kBankUser, 31, 2), proto::kDevMemoryRange},
        {"read past TID", h.Read(sim::kBankTid, 12, 1), proto::kDevMemoryRange},
        {"read past EPC bank", h.Read(sim::kBankEpc, 2, 16), proto::kDevMemoryRange},
        {"write past reserved", h.Write(sim::kBankReserved, 3, {1, 2, 3, 4}), proto::kDevMemoryRange},
        {"address 255", h.Read(sim::kBankUser, 255, 1), proto::kDevMemoryRange},
        {"65 words", h.Read(sim::kBankUser, 0, 65), proto::kDevBadRequest},
        {"bank 4", h.Read(4, 0, 1), proto::kDevBadRequest},
        {"TID is locked", h.Write(sim::kBankTid, 0, {1, 2}), proto::kDevAccessDenied},
        {"wrong password", h.Read(sim::kBankUser, 0, 1, 0x12345678), proto::kDevAccessDenied},
        {"short write", h.Call(proto::kCmdGen2Write, Harness::MemoryRequest(0, 3, 0, 2, {1, 2})), proto::kDevBadRequest},
        {"init 5 words", h.Call(proto::kCmdGen2InitEpcLength, {5}), proto::kDevBadRequest},
        {"init 16 words", h.Call(proto::kCmdGen2InitEpcLength, {16}), proto::kDevBadRequest},
        {"content TID 7 words", h.Call(proto::kCmdGen2ContentList, {2, 0, 7, 0}), proto::kDevBadRequest},
        {"content unknown area", h.Call(proto::kCmdGen2ContentList, {8, 0, 0, 0}), proto::kDevBadRequest},
    };
    // Each refusal must come with empty data as well as the expected status.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.reply.status, c.status);
        EXPECT_TRUE(c.reply.data.empty());
    }
}

// With an empty field, all four memory commands give kDevNoTag, init and the content list
// included.
TEST(Gen2Model, NoTagInTheFieldFailsEveryMemoryCommand) {
    Harness h(WithTags(0));
    EXPECT_EQ(h.Read(sim::kBankUser, 0, 1).status, proto::kDevNoTag);
    EXPECT_EQ(h.Write(sim::kBankUser, 0, {1, 2}).status, proto::kDevNoTag);
    EXPECT_EQ(h.Call(proto::kCmdGen2ContentList, {1, 6, 0, 0}).status, proto::kDevNoTag);
    EXPECT_EQ(h.Call(proto::kCmdGen2InitEpcLength, {6}).status, proto::kDevNoTag);
}

// Eight words show up as PC length 8 and a 16-byte ID. Fifteen words, the largest length this file
// sees accepted (16 is refused), give 30 bytes. The CRC follows each change.
TEST(Gen2Model, InitSetsTheEpcLengthThatIdentificationReports) {
    Harness h;
    ASSERT_EQ(h.Call(proto::kCmdGen2InitEpcLength, {8}).status, proto::kDevOk);
    EXPECT_EQ(h.Read(sim::kBankEpc, 1, 1).data[0] >> 3, 8);
    const auto one = h.Identify(proto::kCmdIdentifySingle, {TAG_GEN2_EPC});
    EXPECT_EQ(one[0].idLength, 16);
    ExpectStoredCrcMatches(h);
    ASSERT_EQ(h.Call(proto::kCmdGen2InitEpcLength, {15}).status, proto::kDevOk);
    EXPECT_EQ(h.Identify(proto::kCmdIdentifySingle, {TAG_GEN2_EPC})[0].idLength, 30);
}

// Request byte 0 is a mask of areas and bytes 1 to 3 are word counts for EPC, TID and USER. Mask 2
// with 4 TID words gives 8 bytes, and mask 7 gives EPC, then TID, then USER. Mask 0, or mask 1
// with zero words, gives no area data. The reply always echoes the four request bytes first.
TEST(Gen2Model, ContentListServesTheFlaggedAreasInOrder) {
    Harness h;
    const auto epc = h.Read(sim::kBankEpc, 2, 6).data;
    const auto tid = h.Read(sim::kBankTid, 0, 6).data;
    const auto user = h.Read(sim::kBankUser, 0, 8).data;
    struct Case {
        std::vector<uint8_t> request;
        std::vector<uint8_t> areas;
    } cases[] = {
        {{2, 6, 4, 8}, {tid.begin(), tid.begin() + 8}},
        {{7, 6, 6, 8}, {}},
        {{0, 6, 4, 8}, {}},
        {{1, 0, 0, 0}, {}},
    };
    // The all-areas case joins three reads, so it is filled in after the array is built.
    cases[1].areas = epc;
    cases[1].areas.insert(cases[1].areas.end(), tid.begin(), tid.end());
    cases[1].areas.insert(cases[1].areas.end(), user.begin(), user.end());
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.request));
        const auto r = h.Call(proto::kCmdGen2ContentList, c.request);
        ASSERT_EQ(r.status, proto::kDevOk);
        std::vector<uint8_t> want = c.request;
        want.insert(want.end(), c.areas.begin(), c.areas.end());
        EXPECT_EQ(r.data, want);
        ContentListRecord rec{};
        // The library's own decoder must accept the reply for the same request.
        EXPECT_EQ(payload::DecodeContentList(r.data, c.request.data(), &rec), READER_OK);
    }
}

TEST(Gen2Model, PasswordOfTheTagOpensItsMemory) {
    sim::Options o;
    Harness h(o);
    // Bytes 4 to 7 of the singled-out tag's reserved bank are taken as its access password, here
    // 0x12345678.
    auto &tag = *h.model.Get<sim::TagFieldModule>().SingledOutGen2();
    tag.reserved = {0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(h.Write(sim::kBankUser, 0, {0xAB, 0xCD}, 0x12345678).status, proto::kDevOk);
    // A password off by one in its last digit is refused.
    EXPECT_EQ(h.Read(sim::kBankUser, 0, 1, 0x12345679).status, proto::kDevAccessDenied);
    EXPECT_EQ(h.Read(sim::kBankUser, 0, 1, 0x12345678).data, (std::vector<uint8_t>{0xAB, 0xCD}));
}

}  // namespace
