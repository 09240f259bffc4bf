// The ISO 18000-6B memory calls against reader-sim's default field, whose first ISO tag
// (UID E00401000000A001) is the one singled out, and their reply decoders against replies no
// honest reader would send.
#include <array>
#include <functional>

#include "CommandsHarness.h"
#include "PayloadsIso.h"

using cmdtest::Hex;
using cmdtest::Linked;

namespace {

using Bytes = std::vector<uint8_t>;

// Each successful read, write or lock on this field returns this UID to the caller's UID buffer.
const Bytes kUid = Hex("E00401000000A001");

// Buffers with guard bytes past the room the callers give, all filled with a marker.
struct Buffers {
    // The 8 guard bytes past READER_ISO_UID_BYTES catch any write beyond the room the library is
    // told it has.
    std::array<uint8_t, READER_ISO_UID_BYTES + 8> uid;
    // These 8 guard bytes sit past the READER_ISO_READ_BYTES a read may fill.
    std::array<uint8_t, READER_ISO_READ_BYTES + 8> data;
    Buffers() {
        uid.fill(0x5C);
        data.fill(0x5C);
    }
    Bytes Uid() const { return Bytes(uid.begin(), uid.begin() + READER_ISO_UID_BYTES); }
    Bytes Data(size_t n) const { return Bytes(data.begin(), data.begin() + static_cast<long>(n)); }
    // True when nothing from byte `from` on was written.
    bool UntouchedFrom(size_t uidFrom, size_t dataFrom) const {
        // The scan runs through the guard bytes as well. With arguments (0, 0), it confirms that
        // neither buffer was written at all.
        for (size_t i = uidFrom; i < uid.size(); ++i)
            if (uid[i] != 0x5C) return false;
        for (size_t i = dataFrom; i < data.size(); ++i)
            if (data[i] != 0x5C) return false;
        return true;
    }
};

// Each test gets a fresh simulator with the default field, so locks and writes do not carry over
// between tests.
struct IsoCommands : testing::Test {
    Linked r;
};

TEST_F(IsoCommands, WrittenBytesReadBackUntilTheByteIsLocked) {
    Buffers w;
    const Bytes bytes = {0x01, 0x02, 0xFF};
    ASSERT_EQ(IsoWriteSingleTag(r.handle, w.uid.data(), 8, uint8_t(bytes.size()), bytes.data()), READER_OK);
    EXPECT_EQ(w.Uid(), kUid);
    // A write returns only the UID. The data buffer stays untouched from its first byte, because
    // the check starts the data side at 0.
    EXPECT_TRUE(w.UntouchedFrom(READER_ISO_UID_BYTES, 0));

    Buffers b;
    // A read at 7 for 5 bytes covers bytes 7 to 11. Byte 7 is 0x01, the last UID byte. Bytes 8 to
    // 10 hold the three bytes just written. Byte 11 is still 0x00.
    ASSERT_EQ(IsoReadSingleTag(r.handle, 7, 5, b.uid.data(), b.data.data()), READER_OK);
    EXPECT_EQ(b.Uid(), kUid);
    EXPECT_EQ(b.Data(5), (Bytes{0x01, 0x01, 0x02, 0xFF, 0x00})) << "byte 7 is the UID's last";
    EXPECT_TRUE(b.UntouchedFrom(READER_ISO_UID_BYTES, 5));

    Buffers l;
    ASSERT_EQ(IsoLockTag(r.handle, l.uid.data(), 9, READER_ISO_LOCK_BYTE), READER_OK);
    EXPECT_EQ(l.Uid(), kUid);

    // The next write to the locked byte fails, leaves the UID buffer alone and changes nothing.
    Buffers f;
    const uint8_t again = 0x44;
    EXPECT_NE(IsoWriteSingleTag(r.handle, f.uid.data(), 9, 1, &again), READER_OK);
    EXPECT_TRUE(f.UntouchedFrom(0, 0));
    // Byte 9 still reads 0x02, the value written before the lock, so the refused write of 0x44 did
    // not land.
    ASSERT_EQ(IsoReadSingleTag(r.handle, 9, 1, b.uid.data(), b.data.data()), READER_OK);
    EXPECT_EQ(b.data[0], 0x02);
    // A byte beside it is still writable.
    EXPECT_EQ(IsoWriteSingleTag(r.handle, f.uid.data(), 10, 1, &again), READER_OK);
}

TEST_F(IsoCommands, AReadWritesNoMoreThanItAskedFor) {
    // Lengths 0 and 256 are the two ends of the allowed range. At address 0 the first byte read is
    // 0xE0, the first byte of the UID, because the tag memory begins with the UID.
    for (uint32_t length : {0u, 1u, 216u, 256u}) {
        SCOPED_TRACE(length);
        Buffers b;
        ASSERT_EQ(IsoReadSingleTag(r.handle, 0, length, b.uid.data(), b.data.data()), READER_OK);
        EXPECT_EQ(b.Uid(), kUid);
        EXPECT_TRUE(b.UntouchedFrom(READER_ISO_UID_BYTES, length));
        if (length) {
            EXPECT_EQ(b.data[0], 0xE0);
        }
    }
    // A zero-byte read needs no data buffer; a zero-byte write no data.
    Buffers b;
    // With a length of 0, a null data pointer is accepted for the read and for the write.
    EXPECT_EQ(IsoReadSingleTag(r.handle, 8, 0, b.uid.data(), nullptr), READER_OK);
    EXPECT_EQ(IsoWriteSingleTag(r.handle, b.uid.data(), 8, 0, nullptr), READER_OK);
}

// Memory is 256 bytes (0–255) and bytes 0–7 hold the UID, so a write at 7 or 256 is refused, and
// so is a read of 200 + 57 = 257. The address 0xFFFFFFF8 plus 8 wraps to 0 in 32 bits, so that
// case needs the range judged without the wrap. Lock kind 12 is not a known kind.
TEST_F(IsoCommands, FailuresLeaveTheBuffersAlone) {
    const uint8_t byte = 0x33;
    struct Case {
        const char *what;
        std::function<ReaderStatus(Buffers &)> call;
    } cases[] = {
        {"257 bytes, refused before sending",
         [&](Buffers &b) { return IsoReadSingleTag(r.handle, 0, 257, b.uid.data(), b.data.data()); }},
        {"a read past the memory", [&](Buffers &b) { return IsoReadSingleTag(r.handle, 200, 57, b.uid.data(), b.data.data()); }},
        {"a huge address", [&](Buffers &b) { return IsoReadSingleTag(r.handle, 0xFFFFFFF8u, 8, b.uid.data(), b.data.data()); }},
        {"null UID buffer", [&](Buffers &b) { return IsoReadSingleTag(r.handle, 8, 1, nullptr, b.data.data()); }},
        {"null data buffer", [&](Buffers &b) { return IsoReadSingleTag(r.handle, 8, 1, b.uid.data(), nullptr); }},
        {"stale handle", [&](Buffers &b) { return IsoReadSingleTag(0, 8, 1, b.uid.data(), b.data.data()); }},
        {"a write over the UID", [&](Buffers &b) { return IsoWriteSingleTag(r.handle, b.uid.data(), 7, 1, &byte); }},
        {"a write past the memory", [&](Buffers &b) { return IsoWriteSingleTag(r.handle, b.uid.data(), 256, 1, &byte); }},
        {"a write without data", [&](Buffers &b) { return IsoWriteSingleTag(r.handle, b.uid.data(), 8, 1, nullptr); }},
        {"a lock past the memory", [&](Buffers &b) { return IsoLockTag(r.handle, b.uid.data(), 256, READER_ISO_LOCK_BYTE); }},
        {"an unknown lock kind", [&](Buffers &b) { return IsoLockTag(r.handle, b.uid.data(), 40, 12); }},
        {"a lock without a UID buffer", [&](Buffers &) { return IsoLockTag(r.handle, nullptr, 40, READER_ISO_LOCK_BYTE); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets fresh buffers, so a stray write by one case cannot hide behind another.
        Buffers b;
        EXPECT_NE(c.call(b), READER_OK);
        EXPECT_TRUE(b.UntouchedFrom(0, 0));
    }
    // Byte 40 was not locked by the failed locks.
    Buffers b;
    // Because this write succeeds, neither of the refused locks aimed at byte 40 locked it.
    EXPECT_EQ(IsoWriteSingleTag(r.handle, b.uid.data(), 40, 1, &byte), READER_OK);
}

// The decoder is fed hand-built replies. It accepts only a reply of exactly 8 UID bytes plus the
// length asked. A longer reply is TOO_LARGE and a shorter one is FRAME. Asking for more than 256
// bytes is ARGUMENT, whatever the reply.
TEST(IsoReplyDecoders, OnlyAWholeReplyOfTheRightSizeIsTaken) {
    struct Case {
        const char *what;
        size_t replyBytes;   // of a counting pattern
        uint32_t length;     // asked for
        ReaderStatus status;
    } cases[] = {
        {"UID and the bytes asked", 8 + 4, 4, READER_OK},
        {"UID alone for zero bytes", 8, 0, READER_OK},
        {"the whole 256", 8 + 256, 256, READER_OK},
        {"one byte more than asked", 8 + 5, 4, READER_ERR_TOO_LARGE},
        {"far more than the buffer", 8 + 400, 256, READER_ERR_TOO_LARGE},
        {"one byte short", 8 + 3, 4, READER_ERR_FRAME},
        {"a short UID", 7, 0, READER_ERR_FRAME},
        {"empty", 0, 0, READER_ERR_FRAME},
        {"more than a read may ask", 8 + 300, 300, READER_ERR_ARGUMENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes reply(c.replyBytes);
        // Counting from 1 gives each position its own value, so a copy shifted by one byte would
        // fail the comparison.
        for (size_t i = 0; i < reply.size(); ++i) reply[i] = uint8_t(i + 1);
        Buffers b;
        EXPECT_EQ(payload::DecodeIsoRead(reply, c.length, b.uid.data(), b.data.data()), c.status);
        if (c.status == READER_OK) {
            EXPECT_EQ(b.Uid(), Bytes(reply.begin(), reply.begin() + 8));
            EXPECT_EQ(b.Data(c.length), Bytes(reply.begin() + 8, reply.end()));
            EXPECT_TRUE(b.UntouchedFrom(READER_ISO_UID_BYTES, c.length));
        } else {
            EXPECT_TRUE(b.UntouchedFrom(0, 0));
        }
    }
    // Sizes on either side of the 8-byte UID, and 264 (UID plus 256 data bytes), are all refused
    // without writing the UID buffer.
    for (size_t size : {0u, 7u, 9u, 264u}) {
        Buffers b;
        EXPECT_NE(payload::DecodeIsoUid(Bytes(size, 0xAB), b.uid.data()), READER_OK) << size;
        EXPECT_TRUE(b.UntouchedFrom(0, 0)) << size;
    }
}

}  // namespace
