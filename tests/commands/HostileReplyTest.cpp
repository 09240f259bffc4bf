// Replies that claim more than the caller's buffers hold, or less than they say: each call must
// fail and leave the caller's buffers exactly as they were.
#include <array>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "Protocol.h"
#include "Reader.h"
#include "ScriptedReader.h"

namespace {

using test::ScriptedReader;

// A content-list reply: its head (flags and word counts), then `bytes` of area data.
std::vector<uint8_t> ContentReply(std::vector<uint8_t> head, size_t bytes) {
    // Appends `bytes` bytes of 0x11 after the head, so ContentReply({1, 16, 0, 0}, 32) is 36 bytes
    // long: the four head bytes, then 32 bytes of area data.
    head.insert(head.end(), bytes, 0x11);
    return head;
}

// A content-list request over a record whose other bytes are all 0x2B, so that a write shows.
ContentListRecord ContentRequest(uint8_t flags, uint8_t epcWords, uint8_t tidWords, uint8_t userWords) {
    ContentListRecord rec;
    // Filling the whole object before setting the four request fields means any byte the library
    // writes later shows up as something other than 0x2B in the memcmp checks.
    std::memset(&rec, 0x2B, sizeof rec);
    rec.flags = flags;
    rec.epcWords = epcWords;
    rec.tidWords = tidWords;
    rec.userWords = userWords;
    return rec;
}

// Builds an identification reply whose leading count byte (`claimed`) is set apart from the number
// of records really sent, so mismatched counts can be built; each record is the type, a 1, the ID
// length, then the ID bytes.
std::vector<uint8_t> Records(size_t count, size_t idLength, size_t claimed) {
    std::vector<uint8_t> out{uint8_t(claimed)};
    for (size_t i = 0; i < count; ++i) {
        out.insert(out.end(), {TAG_GEN2_EPC, 1, uint8_t(idLength)});
        // Every ID byte is the record's index cut to a byte, so record 99 of a full reply carries
        // 99 in each of its ID bytes.
        out.insert(out.end(), idLength, uint8_t(i));
    }
    return out;
}

// Each test gets its own scripted reader and a handle opened to it over TCP/IP; TearDown closes
// the handle after every test.
class Hostile : public testing::Test {
protected:
    // ASSERT_EQ in SetUp skips the test body when the reader cannot be opened.
    void SetUp() override { ASSERT_EQ(OpenReader(&handle_, PORT_TCPIP, reader_.Address().c_str()), READER_OK); }
    void TearDown() override { CloseReader(handle_); }

    ScriptedReader reader_;
    ReaderHandle handle_ = 0;
};

// Cases: 101 records is one more than a full reply holds; a 31-byte ID is one more than the 30
// bytes the full-reply test fills; the last three cases break the framing.
TEST_F(Hostile, IdentificationRepliesBeyondTheRecordsAreRefused) {
    struct Case {
        const char *what;
        std::vector<uint8_t> reply;
    } cases[] = {
        {"101 records", Records(101, 12, 101)},
        {"ID of 31 bytes", Records(1, 31, 1)},
        {"count above the records sent", Records(1, 12, 2)},
        {"bytes after the last record", [] { auto r = Records(2, 12, 2); r.push_back(0); return r; }()},
        {"record cut short", [] { auto r = Records(1, 12, 1); r.pop_back(); return r; }()},
        {"no count", {}},
    };
    // One record more than the call may write, to see that nothing lands there.
    std::array<TagRecord, READER_MAX_TAGS + 1> records;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The same reply answers both identification calls below.
        reader_.AnswerEvery(c.reply);
        std::memset(records.data(), 0xA5, sizeof records);
        // 0x77 is a count no case sends back, so any write to `count` by a failed call shows.
        uint8_t count = 0x77;
        EXPECT_NE(IdentifyMultipleTagEx(handle_, TAG_GEN2_EPC, &count, records.data()), READER_OK);
        EXPECT_NE(IdentifyMultipleTagVarEx(handle_, TAG_GEN2_EPC, 6, &count, records.data()), READER_OK);
        EXPECT_EQ(count, 0x77);
        // Every slot is checked, including the spare one at index READER_MAX_TAGS; ASSERT stops
        // the loop at the first slot that was written.
        for (const auto &r : records) ASSERT_EQ(r.type, 0xA5);
    }
}

// The largest reply accepted: 100 records with 30-byte IDs; the spare slot after them must still
// hold the 0xA5 fill.
TEST_F(Hostile, AFullReplyFillsExactlyAHundredRecords) {
    reader_.AnswerEvery(Records(100, 30, 100));
    std::array<TagRecord, READER_MAX_TAGS + 1> records;
    std::memset(records.data(), 0xA5, sizeof records);
    uint8_t count = 0;
    ASSERT_EQ(IdentifyMultipleTagEx(handle_, TAG_GEN2_EPC, &count, records.data()), READER_OK);
    EXPECT_EQ(count, 100);
    EXPECT_EQ(records[99].idLength, 30);
    EXPECT_EQ(records[99].id[29], 99);
    EXPECT_EQ(records[100].type, 0xA5);
}

TEST_F(Hostile, ReadRepliesOfTheWrongSizeAreRefused) {
    // 16 bytes beyond READER_GEN2_READ_BYTES catch writes past the largest read.
    std::array<uint8_t, READER_GEN2_READ_BYTES + 16> buf;
    uint8_t scratch[12];
    struct Case {
        const char *what;
        std::vector<uint8_t> reply;
        // Each call captures buf and scratch by reference, so it sees the buffer refilled for its
        // round.
        std::function<ReaderStatus()> call;
    } cases[] = {
        {"read: 130 bytes for 64 words", std::vector<uint8_t>(130, 1),
         [&] { return Gen2ReadTagWithEpc(handle_, 0, 3, 0, 64, buf.data(), 1, 0, scratch); }},
        {"read: 2 bytes for 2 words", std::vector<uint8_t>(2, 1),
         [&] { return Gen2ReadTagWithEpc(handle_, 0, 3, 0, 2, buf.data(), 1, 0, scratch); }},
        {"parameter: 3 bytes for 2", std::vector<uint8_t>(3, 1), [&] { return GetParameter(handle_, 24, 2, buf.data()); }},
        {"parameter: 1 byte for 2", std::vector<uint8_t>(1, 1), [&] { return GetParameter(handle_, 24, 2, buf.data()); }},
        {"set: data in the reply", std::vector<uint8_t>(1, 1), [&] { return SetParameter(handle_, 24, 2, buf.data()); }},
        {"write: data in the reply", std::vector<uint8_t>(2, 1),
         [&] { return Gen2WriteTagWithEpc(handle_, 0, 3, 0, 1, buf.data(), 1, 0, scratch); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reader_.AnswerEvery(c.reply);
        buf.fill(0x3C);
        EXPECT_NE(c.call(), READER_OK);
        // For the set and write cases buf is the data sent, so this also checks that the reply is
        // never copied back into it.
        for (uint8_t b : buf) ASSERT_EQ(b, 0x3C);
    }
}

// Against a request of 6 EPC, 6 TID and 32 USER words: 16, 7 and 33 words each exceed their area;
// the counts need 12 + 12 + 64 = 88 bytes but 87 come; flag value 9 has a bit outside 1, 2 and 4.
TEST_F(Hostile, ContentListsBeyondTheRecordAreasAreRefused) {
    struct Case {
        const char *what;
        std::vector<uint8_t> reply;
    } cases[] = {
        {"EPC of 16 words", ContentReply({1, 16, 0, 0}, 32)},
        {"TID of 7 words", ContentReply({2, 0, 7, 0}, 14)},
        {"USER of 33 words", ContentReply({4, 0, 0, 33}, 66)},
        {"fewer bytes than the counts", ContentReply({7, 6, 6, 32}, 12 + 12 + 63)},
        {"more bytes than the counts", ContentReply({1, 6, 0, 0}, 13)},
        {"unknown area", ContentReply({9, 6, 0, 0}, 12)},
        {"head cut short", {1, 6}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reader_.AnswerEvery(c.reply);
        // Flags 7 ask for all three areas at the sizes the first three cases exceed, so each
        // refusal rests on the reply alone.
        ContentListRecord rec = ContentRequest(7, 6, 6, 32);
        const ContentListRecord before = rec;
        EXPECT_NE(Gen2TagContentList(handle_, &rec), READER_OK);
        // A refused reply must leave every byte of the record as it was.
        EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
    }
}

// The reply is held against the request: an EPC-only request of 4 words.
TEST_F(Hostile, ContentListsBeyondTheirRequestAreRefused) {
    // Request: flags 1 (EPC only), 4 EPC words, a TID count of 3 that is not flagged, and no USER
    // words.
    struct Case {
        const char *what;
        std::vector<uint8_t> reply;
        bool ok;
    } cases[] = {
        {"as asked", ContentReply({1, 4, 0, 0}, 8), true},
        {"fewer words than asked", ContentReply({1, 2, 0, 0}, 4), true},
        {"no area at all", ContentReply({0, 4, 0, 0}, 0), true},
        {"counts of 255 in areas not flagged", ContentReply({1, 4, 255, 255}, 8), true},
        {"a TID area not asked for", ContentReply({3, 4, 2, 0}, 12), false},
        {"a USER area not asked for", ContentReply({5, 4, 0, 1}, 10), false},
        {"more EPC words than asked", ContentReply({1, 6, 0, 0}, 12), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reader_.AnswerEvery(c.reply);
        ContentListRecord rec = ContentRequest(1, 4, 3, 0);
        const ContentListRecord before = rec;
        if (!c.ok) {
            EXPECT_NE(Gen2TagContentList(handle_, &rec), READER_OK);
            EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
            continue;
        }
        // Accepted replies: the flags are copied from the reply, and only flagged areas change.
        ASSERT_EQ(Gen2TagContentList(handle_, &rec), READER_OK);
        EXPECT_EQ(rec.flags, c.reply[0]);
        // With flags 0 no area is served, so the EPC count stays the request's 4; otherwise it is
        // the reply's count, 4 or 2.
        EXPECT_EQ(rec.epcWords, c.reply[0] ? c.reply[1] : 4);
        EXPECT_EQ(rec.tidWords, 3) << "the count of an area not flagged stays the caller's";
        EXPECT_EQ(rec.userWords, 0);
        EXPECT_EQ(rec.tid[0], 0x2B);
        // For 2 EPC words served, epc[4] must still hold the fill byte.
        EXPECT_EQ(rec.epc[size_t(rec.epcWords) * 2], 0x2B) << "nothing past the words served";
    }
}

}  // namespace
