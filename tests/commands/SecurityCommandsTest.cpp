// The Gen2 security calls against reader-sim: passwords set and queried, the lock a write then
// meets, kill, EAS; and that out-values and the caller's buffers are touched only as promised.
#include <array>
#include <cstring>

#include "CommandsHarness.h"
#include "PayloadsSecurity.h"

using cmdtest::Hex;
using cmdtest::Id;
using cmdtest::Linked;

namespace {

// These are Gen2 memory bank numbers: reserved 0, EPC 1, user 3.
constexpr uint8_t kEpcBank = 1, kUserBank = 3, kReservedBank = 0;
// kKill is 9721, which is 0x25F9, and it appears that way in the reserved-bank read below.
constexpr uint32_t kAccess = 0x89ABCDEF, kKill = 9721;

// Sets all mask bits for one area and leaves the other areas zero. Zero areas change nothing, as
// shown further down.
LockPayload Only(int area, uint8_t action) {
    LockPayload p{};
    p.area[area] = {LOCK_MASK_ALL, action};
    return p;
}

struct Security : testing::Test {
    // The short reset delay keeps the reset in the kill test fast.
    Linked r{{"--reset-delay-ms", "20"}};
    // Every call gets this scratch area. The first test checks that the library never writes into
    // it.
    uint8_t scratch[12] = {};

    // The word count is half the byte count, so data must have an even number of bytes.
    ReaderStatus Write(uint8_t bank, uint8_t address, const std::vector<uint8_t> &data, uint32_t password = 0) {
        return Gen2WriteTagWithEpc(r.handle, password, bank, address, uint8_t(data.size() / 2), data.data(), 1, 0,
                                   scratch);
    }
    // Lists the EPCs of one identify run, in the order the reader gives them.
    std::vector<std::vector<uint8_t>> Epcs() {
        TagRecord records[READER_MAX_TAGS];
        uint8_t count = 0;
        EXPECT_EQ(IdentifyMultipleTagEx(r.handle, TAG_GEN2_EPC, &count, records), READER_OK);
        std::vector<std::vector<uint8_t>> ids;
        for (int i = 0; i < count; ++i) ids.push_back(Id(records[i]));
        return ids;
    }
};

TEST_F(Security, PasswordsAreSetQueriedAndSeenInTheReservedBank) {
    ASSERT_EQ(Gen2SetAccessPassword(r.handle, 0, kAccess, 1, 0, scratch), READER_OK);
    ASSERT_EQ(Gen2SetKillPassword(r.handle, kAccess, kKill, 1, 0, scratch), READER_OK);
    uint32_t value = 0;
    ASSERT_EQ(Gen2GetAccessPassword(r.handle, kAccess, &value, 1, 0, scratch), READER_OK);
    EXPECT_EQ(value, kAccess);
    ASSERT_EQ(Gen2GetKillPassword(r.handle, kAccess, &value, 1, 0, scratch), READER_OK);
    EXPECT_EQ(value, kKill);
    std::array<uint8_t, READER_GEN2_READ_BYTES> words{};
    // Reserved words 0–3 hold the kill password and then the access password, big-endian: 000025F9
    // followed by 89ABCDEF.
    ASSERT_EQ(Gen2ReadTagWithEpc(r.handle, kAccess, kReservedBank, 0, 4, words.data(), 1, 0, scratch), READER_OK);
    EXPECT_EQ(std::vector<uint8_t>(words.begin(), words.begin() + 8), Hex("000025F989ABCDEF"));

    // A wrong password, or none now that the tag has one, fails and leaves the value alone.
    for (uint32_t wrong : {0u, kAccess - 1}) {
        SCOPED_TRACE(wrong);
        value = 0x5A5A5A5A;
        EXPECT_NE(Gen2GetAccessPassword(r.handle, wrong, &value, 1, 0, scratch), READER_OK);
        EXPECT_NE(Gen2GetKillPassword(r.handle, wrong, &value, 1, 0, scratch), READER_OK);
        EXPECT_EQ(value, 0x5A5A5A5Au);
        EXPECT_NE(Gen2SetAccessPassword(r.handle, wrong, 1, 1, 0, scratch), READER_OK);
    }
    ASSERT_EQ(Gen2GetAccessPassword(r.handle, kAccess, &value, 1, 0, scratch), READER_OK);
    EXPECT_EQ(value, kAccess) << "the failed set changed nothing";
    EXPECT_NE(Gen2GetAccessPassword(r.handle, kAccess, nullptr, 1, 0, scratch), READER_OK);
    for (uint8_t b : scratch) EXPECT_EQ(b, 0) << "the scratch area is the caller's alone";
}

TEST_F(Security, LockedEpcNeedsThePasswordAndAPermanentLockStays) {
    ASSERT_EQ(Gen2SetAccessPassword(r.handle, 0, kAccess, 1, 0, scratch), READER_OK);
    const LockPayload epcLocked = Only(LOCK_AREA_EPC, LOCK_LOCKED_OPEN);
    LockPayload copy = epcLocked;
    EXPECT_NE(Gen2LockTag(r.handle, 0, &epcLocked, 1, 0, scratch), READER_OK) << "the lock needs the password";
    ASSERT_EQ(Gen2LockTag(r.handle, kAccess, &epcLocked, 1, 0, scratch), READER_OK);
    // The lock leaves the caller's payload byte for byte as it was.
    EXPECT_EQ(std::memcmp(&copy, &epcLocked, sizeof copy), 0);
    const auto epc = Hex("0102030405060708090A0B0C");
    // While EPC is locked, writing it needs the access password; the write with the password
    // succeeds.
    EXPECT_NE(Write(kEpcBank, 2, epc), READER_OK);
    EXPECT_EQ(Write(kUserBank, 0, {1, 2}), READER_OK) << "USER is not locked";
    ASSERT_EQ(Write(kEpcBank, 2, epc, kAccess), READER_OK);
    EXPECT_EQ(Epcs().at(0), epc);

    // USER locked for good: no password opens it, and no lock undoes it.
    const LockPayload userForGood = Only(LOCK_AREA_USER, LOCK_FULLY_LOCKED);
    ASSERT_EQ(Gen2LockTag(r.handle, kAccess, &userForGood, 1, 0, scratch), READER_OK);
    EXPECT_NE(Write(kUserBank, 0, {1, 2}, kAccess), READER_OK);
    const LockPayload userOpen = Only(LOCK_AREA_USER, LOCK_UNLOCKED);
    EXPECT_NE(Gen2LockTag(r.handle, kAccess, &userOpen, 1, 0, scratch), READER_OK);
    const LockPayload none{};
    // A payload of all zeros is accepted but alters no lock, so USER stays permanently locked.
    EXPECT_EQ(Gen2LockTag(r.handle, kAccess, &none, 1, 0, scratch), READER_OK) << "ten zero bytes change nothing";
    EXPECT_NE(Gen2LockTag(r.handle, kAccess, nullptr, 1, 0, scratch), READER_OK);
}

TEST_F(Security, KillNeedsANonZeroKillPasswordAndRemovesTheTag) {
    const auto before = Epcs();
    ASSERT_EQ(before.size(), 3u);
    // A kill password of 0 never kills, so this fails before any kill password is set.
    EXPECT_NE(Gen2KillTag(r.handle, 0, 1, 0, scratch), READER_OK) << "a kill password of 0 never kills";
    ASSERT_EQ(Gen2SetKillPassword(r.handle, 0, kKill, 1, 0, scratch), READER_OK);
    EXPECT_NE(Gen2KillTag(r.handle, kKill + 1, 1, 0, scratch), READER_OK);
    EXPECT_EQ(Epcs().size(), 3u);
    ASSERT_EQ(Gen2KillTag(r.handle, kKill, 1, 0, scratch), READER_OK);
    const auto after = Epcs();
    ASSERT_EQ(after.size(), 2u);
    // The killed tag is the first one listed. The other two stay, in their original order.
    EXPECT_EQ(after, std::vector<std::vector<uint8_t>>(before.begin() + 1, before.end()));
    // Gone for the rest of the run, a reset of the reader included.
    ASSERT_EQ(ResetReader(r.handle), READER_OK);
    ASSERT_NO_FATAL_FAILURE(r.Reopen());
    EXPECT_EQ(Epcs().size(), 2u);
}

TEST_F(Security, EasAlarmRingsWhileAFlaggedTagIsInTheField) {
    // No tag has the EAS flag yet, so the alarm call reports no alarm.
    EXPECT_NE(Gen2EASAlarm(r.handle), READER_OK);
    ASSERT_EQ(Gen2ChangeEAS(r.handle, 0, 1, 1, 0, scratch), READER_OK);
    EXPECT_EQ(Gen2EASAlarm(r.handle), READER_OK);
    ASSERT_EQ(Gen2SetAccessPassword(r.handle, 0, kAccess, 1, 0, scratch), READER_OK);
    EXPECT_NE(Gen2ChangeEAS(r.handle, 0, 0, 1, 0, scratch), READER_OK) << "the flag now needs the password";
    EXPECT_EQ(Gen2EASAlarm(r.handle), READER_OK);
    ASSERT_EQ(Gen2ChangeEAS(r.handle, kAccess, 0, 1, 0, scratch), READER_OK);
    EXPECT_NE(Gen2EASAlarm(r.handle), READER_OK);
    // Only 0 and 1 are valid flag values, so 2 is refused.
    EXPECT_NE(Gen2ChangeEAS(r.handle, kAccess, 2, 1, 0, scratch), READER_OK);
    EXPECT_NE(Gen2EASAlarm(0), READER_OK);
}

// A password reply must be exactly 4 bytes. Fewer is FRAME and more is TOO_LARGE. In either case
// value keeps 0x77777777.
TEST(SecurityPayloads, PasswordReplyOfTheWrongSizeWritesNothing) {
    struct Row {
        std::vector<uint8_t> reply;
        ReaderStatus status;
    } rows[] = {
        {{}, READER_ERR_FRAME},
        {{1, 2, 3}, READER_ERR_FRAME},
        {{1, 2, 3, 4, 5}, READER_ERR_TOO_LARGE},
        {{0x80, 0, 0, 1}, READER_OK},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.reply));
        uint32_t value = 0x77777777;
        EXPECT_EQ(payload::DecodePassword(row.reply, &value), row.status);
        // The 4 bytes are read big-endian, so {0x80, 0, 0, 1} becomes 0x80000001.
        EXPECT_EQ(value, row.status == READER_OK ? 0x80000001u : 0x77777777u);
    }
}

}  // namespace
