/*
 * Tests the serial frame codec. Encode and EncodeInto build a frame: start byte 0xA5, station,
 * sequence, a two-byte length, command, payload and two CRC bytes. Decode parses one frame from a
 * byte span and reports how many bytes to consume, including on failure. FindReply scans a receive
 * buffer for the reply to one request, matching command, station and sequence, skipping noise,
 * damaged frames and late replies. The Frame and Reply helpers build their bytes through Encode,
 * so most tests check round trips and resync rather than fixed byte strings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "Protocol.h"

namespace {

using proto::DecodeStatus;
using proto::ReplyStatus;
using Bytes = std::vector<uint8_t>;

// The default sequence for built requests and expected replies, so FindReply's sequence match
// passes unless a test picks another value.
constexpr uint8_t kSeq = 0x2A;

// If Encode refuses the payload, EXPECT_TRUE records a failure, and whatever out holds is still
// returned.
Bytes Frame(uint8_t station, uint8_t command, const Bytes &payload, uint8_t sequence = kSeq) {
    Bytes out;
    EXPECT_TRUE(proto::Encode(station, sequence, command, payload, out));
    return out;
}

// A reply's payload begins with the device status byte, followed by the data, and its command has
// kReplyFlag set. In the worked example 0x20 becomes 0xA0.
Bytes Reply(uint8_t station, uint8_t command, const Bytes &data, uint8_t device = proto::kDevOk,
            uint8_t sequence = kSeq) {
    Bytes payload{device};
    payload.insert(payload.end(), data.begin(), data.end());
    return Frame(station, command | proto::kReplyFlag, payload, sequence);
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The nine ASCII digits are the usual input for a CRC check value.
TEST(Crc16, MatchesTheCcittFalseCheckValue) {
    const Bytes check{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(proto::Crc16(check), 0x29B1);
}

// The worked example of PROTOCOL.md: GetParameter(129, 1) to station 1 as request 0x2A, and the
// reply with the value 10.
TEST(Codec, TheWorkedExampleOfTheProtocolPage) {
    // The length 0x0006 counts the command plus five payload bytes. The frame is 13 bytes for a
    // 5-byte payload, so kOverhead is 8.
    const Bytes request{0xA5, 0x01, 0x2A, 0x00, 0x06, 0x20, 0x00, 0x00, 0x00, 0x81, 0x01, 0x6A, 0xBD};
    // Length 3 covers command 0xA0, status 0x00 and the value 0x0A.
    const Bytes reply{0xA5, 0x01, 0x2A, 0x00, 0x03, 0xA0, 0x00, 0x0A, 0x7D, 0xAF};
    EXPECT_EQ(Frame(1, proto::kCmdGetParameter, {0, 0, 0, 0x81, 1}), request);
    EXPECT_EQ(Reply(1, proto::kCmdGetParameter, {0x0A}), reply);
    const auto scan = proto::FindReply(reply, proto::kCmdGetParameter, 1, 0x2A);
    ASSERT_EQ(scan.status, ReplyStatus::kFound);
    EXPECT_EQ(Bytes(scan.payload.begin(), scan.payload.end()), Bytes{0x0A});
}

// When it refuses, Encode leaves out as it was, so the 0x77 stays. EncodeInto returns 0 without
// writing even the first buffer byte.
TEST(Codec, AnOversizedPayloadIsRefusedNotCut) {
    const Bytes big(proto::kMaxPayload + 1, 0x11);
    Bytes out{0x77};
    EXPECT_FALSE(proto::Encode(1, 1, 0x20, big, out));
    EXPECT_EQ(out, Bytes{0x77});
    std::vector<uint8_t> buffer(big.size() + proto::kOverhead, 0x55);
    EXPECT_EQ(proto::EncodeInto(1, 1, 0x20, big, buffer.data()), 0u);
    EXPECT_EQ(buffer[0], 0x55);
}

TEST(Codec, RoundTripsPayloadsOfEverySize) {
    // Sizes 0 and kMaxPayload test both ends of the length field.
    for (size_t size : {size_t(0), size_t(1), size_t(33), proto::kMaxPayload}) {
        Bytes payload(size);
        // i * 7 wraps modulo 256, giving a varied pattern in which a misplaced byte shows.
        for (size_t i = 0; i < size; ++i) payload[i] = uint8_t(i * 7);
        const Bytes frame = Frame(3, 0x42, payload, 0xC3);
        ASSERT_EQ(frame.size(), size + proto::kOverhead);
        const auto r = proto::Decode(frame);
        ASSERT_EQ(r.status, DecodeStatus::kOk) << size;
        EXPECT_EQ(r.consumed, frame.size());
        EXPECT_EQ(r.frame.station, 3);
        EXPECT_EQ(r.frame.sequence, 0xC3);
        EXPECT_EQ(r.frame.command, 0x42);
        EXPECT_EQ(Bytes(r.frame.payload.begin(), r.frame.payload.end()), payload);
    }
}

// Every prefix, from empty to one byte short, counts as incomplete rather than wrong. Decode
// consumes nothing, so the caller keeps the bytes and waits.
TEST(Codec, EveryShortPrefixWaitsForMore) {
    const Bytes frame = Frame(1, proto::kCmdFirmwareVersion, {1, 2, 3});
    for (size_t n = 0; n < frame.size(); ++n) {
        const auto r = proto::Decode(std::span<const uint8_t>(frame.data(), n));
        EXPECT_EQ(r.status, DecodeStatus::kNeedMore) << n;
        EXPECT_EQ(r.consumed, 0u);
    }
}

TEST(Codec, RejectsDamagedFrames) {
    struct Case {
        const char *what;
        Bytes bytes;
        DecodeStatus want;
        size_t consumed;
    };
    Bytes badCrc = Frame(1, 0x01, {9, 9});
    badCrc.back() ^= 1;
    Bytes badByte = Frame(1, 0x01, {9, 9});
    // Index 6 is the first payload byte, after start, station, sequence, two length bytes and
    // command at indexes 0 to 5.
    badByte[6] ^= 0x10;  // payload changed under the CRC
    Bytes badSequence = Frame(1, 0x01, {9, 9});
    badSequence[2] ^= 0x01;  // the sequence number is under the CRC too
    // For a damaged or oversized frame, consumed is 1: only the start byte is dropped, and
    // scanning resumes right after it. Garbage before 0xA5 is consumed up to the start byte. A
    // length of 0 leaves no room for a command.
    const Case cases[] = {
        {"bad CRC", badCrc, DecodeStatus::kBadCrc, 1},
        {"changed payload", badByte, DecodeStatus::kBadCrc, 1},
        {"changed sequence number", badSequence, DecodeStatus::kBadCrc, 1},
        {"length beyond the largest frame", {0xA5, 1, 0, 0x10, 0x02, 0x81, 0, 0}, DecodeStatus::kTooLarge, 1},
        {"huge length", {0xA5, 1, 0, 0xFF, 0xFF, 0x81}, DecodeStatus::kTooLarge, 1},
        {"no command", {0xA5, 1, 0, 0x00, 0x00, 0x12, 0x34}, DecodeStatus::kBadLength, 1},
        {"garbage before a frame", {0x00, 0x13, 0xA5, 1, 0, 1}, DecodeStatus::kBadStart, 2},
    };
    for (const auto &c : cases) {
        const auto r = proto::Decode(c.bytes);
        EXPECT_EQ(r.status, c.want) << c.what;
        EXPECT_EQ(r.consumed, c.consumed) << c.what;
    }
}

TEST(Codec, LargestPayloadIsAcceptedOneMoreIsNot) {
    // The length field counts command plus payload, so kMaxPayload + 1 is the largest legal value.
    // With only a header present that value means wait, while one more is refused before any body
    // arrives.
    const Bytes header{0xA5, 1, 0, uint8_t((proto::kMaxPayload + 1) >> 8), uint8_t(proto::kMaxPayload + 1)};
    EXPECT_EQ(proto::Decode(header).status, DecodeStatus::kNeedMore);
    const Bytes over{0xA5, 1, 0, uint8_t((proto::kMaxPayload + 2) >> 8), uint8_t(proto::kMaxPayload + 2)};
    EXPECT_EQ(proto::Decode(over).status, DecodeStatus::kTooLarge);
}

// A candidate frame that is still incomplete gives way to a whole frame further on, however the
// candidate came about; with nothing whole behind it, it is waited for.
TEST(Resync, AnIncompleteCandidateGivesWayToAWholeFrameBehindIt) {
    const Bytes good = Reply(1, proto::kCmdFirmwareVersion, {2, 6, 0, 3});
    struct Case {
        const char *what;
        Bytes before;
    };
    const Case cases[] = {
        {"a stray start byte", {0xA5}},
        {"a header broken off with a plausible length", {0xA5, 0x01, 0x07, 0x00, 0x40, 0x82}},
        {"a header broken off before its length", {0xA5, 0x01}},
        {"the first half of an earlier reply", Bytes(good.begin(), good.begin() + 6)},
        {"noise and two stray start bytes", {0x13, 0xA5, 0x00, 0xA5, 0x00, 0x00}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // FindReply must drop the broken candidate and consume everything up to the end of the
        // good reply.
        const Bytes stream = Cat({c.before, good});
        const auto scan = proto::FindReply(stream, proto::kCmdFirmwareVersion, 1, kSeq);
        ASSERT_EQ(scan.status, ReplyStatus::kFound);
        EXPECT_EQ(scan.consumed, stream.size());
        EXPECT_EQ(Bytes(scan.payload.begin(), scan.payload.end()), (Bytes{2, 6, 0, 3}));
        // Alone, the same bytes are a frame still to come.
        EXPECT_EQ(proto::FindReply(c.before, proto::kCmdFirmwareVersion, 1, kSeq).status, ReplyStatus::kNeedMore);
    }
    // A whole frame is never given up for one inside it.
    const Bytes inner = Reply(1, proto::kCmdLinkTest, {});
    const Bytes outer = Reply(1, proto::kCmdFirmwareVersion, inner);
    // The outer payload holds a complete frame starting with 0xA5, yet the outer frame is taken
    // whole.
    const auto scan = proto::FindReply(outer, proto::kCmdFirmwareVersion, 1, kSeq);
    ASSERT_EQ(scan.status, ReplyStatus::kFound);
    EXPECT_EQ(Bytes(scan.payload.begin(), scan.payload.end()), inner);
}

TEST(Resync, AValidFrameInsideAFloodIsFound) {
    Bytes flood;
    uint32_t seed = 7;
    // Every 16th byte is 0xA5, and the byte three later is 0x00, where a header's high length byte
    // sits. Many candidates therefore claim lengths under 256 and must be waited on, then dropped.
    // The other bytes come from a linear congruential generator with a fixed seed, so each run
    // sees the same flood.
    for (int i = 0; i < 6000; ++i) {
        seed = seed * 1103515245u + 12345u;
        flood.push_back(i % 16 == 0 ? 0xA5 : i % 16 == 3 ? 0x00 : uint8_t(seed >> 16));
    }
    const Bytes good = Reply(1, proto::kCmdLinkTest, {});
    const Bytes stream = Cat({Bytes(flood.begin(), flood.begin() + 3000), good, Bytes(flood.begin() + 3000, flood.end())});
    // Fed in pieces into a buffer of two frames, as the library reads them.
    std::vector<uint8_t> rx;
    bool found = false;
    // Adds 97 bytes at a time and erases what FindReply consumed. The buffer must stay below
    // kMaxFrame, so resync has to discard stale candidates rather than let the buffer grow.
    for (size_t at = 0; at < stream.size() && !found; at += 97) {
        rx.insert(rx.end(), stream.begin() + at, stream.begin() + std::min(stream.size(), at + 97));
        const auto scan = proto::FindReply(rx, proto::kCmdLinkTest, 1, kSeq);
        found = scan.status == ReplyStatus::kFound;
        rx.erase(rx.begin(), rx.begin() + std::ptrdiff_t(scan.consumed));
        ASSERT_LT(rx.size(), proto::kMaxFrame);
    }
    EXPECT_TRUE(found);
}

TEST(FindReply, FindsTheReplyBehindGarbageAndDamagedFrames) {
    // A length of 0xFFFF makes this candidate too large.
    Bytes stream{0x00, 0xA5, 0x00, 0xFF, 0xFF, 0x13};  // noise, then a header claiming a huge length
    Bytes damaged = Reply(1, proto::kCmdFirmwareVersion, {7, 7, 7, 7});
    // Flipping a payload byte leaves the frame whole but breaks its CRC.
    damaged[6] ^= 0xFF;
    // A request frame has no reply flag, so it is passed over.
    const Bytes echo = Frame(255, proto::kCmdFirmwareVersion, {});  // our own request, echoed
    const Bytes good = Reply(1, proto::kCmdFirmwareVersion, {2, 6, 0, 3});
    for (const Bytes *b : std::initializer_list<const Bytes *>{&damaged, &echo, &good}) stream.insert(stream.end(), b->begin(), b->end());

    // kAnyStation accepts a reply from any station.
    const auto scan = proto::FindReply(stream, proto::kCmdFirmwareVersion, proto::kAnyStation, kSeq);
    ASSERT_EQ(scan.status, ReplyStatus::kFound);
    EXPECT_EQ(scan.consumed, stream.size());
    EXPECT_EQ(scan.device, proto::kDevOk);
    EXPECT_EQ(Bytes(scan.payload.begin(), scan.payload.end()), (Bytes{2, 6, 0, 3}));
    EXPECT_EQ(scan.dropped, DecodeStatus::kTooLarge);  // the worst thing skipped, not the last

    // With nothing valid behind it, the damaged frame is consumed entirely and reported through
    // dropped, while the status stays kNeedMore.
    const auto onlyDamaged = proto::FindReply(std::span<const uint8_t>(damaged), proto::kCmdFirmwareVersion, 1, kSeq);
    EXPECT_EQ(onlyDamaged.status, ReplyStatus::kNeedMore);
    EXPECT_EQ(onlyDamaged.dropped, DecodeStatus::kBadCrc);
    EXPECT_EQ(onlyDamaged.consumed, damaged.size());
}

// The first reply to the command decides the result. A foreign station or a missing status byte is
// reported, not skipped. A request for the same command has no reply flag and is passed over.
// "Half a reply" claims a length of 2 but carries only the command byte.
TEST(FindReply, JudgesTheFirstReplyFound) {
    struct Case {
        const char *what;
        Bytes bytes;
        uint8_t station;  // the one addressed
        ReplyStatus want;
    };
    const Case cases[] = {
        {"own station", Reply(2, proto::kCmdLinkTest, {}), 2, ReplyStatus::kFound},
        {"any station takes every reply", Reply(7, proto::kCmdLinkTest, {}), proto::kAnyStation, ReplyStatus::kFound},
        {"foreign station", Reply(3, proto::kCmdLinkTest, {}), 2, ReplyStatus::kWrongStation},
        {"no status byte", Frame(2, proto::kCmdLinkTest | proto::kReplyFlag, {}), 2, ReplyStatus::kNoStatus},
        {"half a reply", Bytes{0xA5, 2, kSeq, 0, 2, 0x81}, 2, ReplyStatus::kNeedMore},
        {"only a request", Frame(2, proto::kCmdLinkTest, {}), 2, ReplyStatus::kNeedMore},
    };
    for (const auto &c : cases)
        EXPECT_EQ(proto::FindReply(c.bytes, proto::kCmdLinkTest, c.station, kSeq).status, c.want) << c.what;
}

// Late replies, to another command or to an earlier request of the same command, are passed over.
TEST(FindReply, PassesOverLateRepliesToEarlierRequests) {
    // otherReply tells the caller that a late reply was skipped. A reply carrying sequence kSeq -
    // 1 is skipped even when it holds an error status.
    struct Case {
        const char *what;
        Bytes late;
    };
    const Case cases[] = {
        {"another command", Reply(2, proto::kCmdFirmwareVersion, {2, 6, 0, 3})},
        {"the same command, an earlier request", Reply(2, proto::kCmdGetParameter, {0x0A}, proto::kDevOk, kSeq - 1)},
        {"the same command, an error of an earlier request", Reply(2, proto::kCmdGetParameter, {}, proto::kDevNoTag, kSeq - 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto alone = proto::FindReply(c.late, proto::kCmdGetParameter, 2, kSeq);
        EXPECT_EQ(alone.status, ReplyStatus::kNeedMore);
        EXPECT_EQ(alone.consumed, c.late.size());
        EXPECT_TRUE(alone.otherReply);

        const Bytes stream = Cat({c.late, Reply(2, proto::kCmdGetParameter, {0x00})});
        const auto scan = proto::FindReply(stream, proto::kCmdGetParameter, 2, kSeq);
        ASSERT_EQ(scan.status, ReplyStatus::kFound);
        EXPECT_EQ(scan.consumed, stream.size());
        EXPECT_EQ(Bytes(scan.payload.begin(), scan.payload.end()), Bytes{0x00});
    }
}

// The three noise bytes are consumed and reported as kBadStart. The four bytes of the partial
// reply stay in the buffer for the next read.
TEST(FindReply, KeepsAPartialFrameAndDropsWhatCameBefore) {
    const Bytes good = Reply(1, proto::kCmdLinkTest, {});
    Bytes stream{0x11, 0x22, 0x33};
    stream.insert(stream.end(), good.begin(), good.begin() + 4);
    const auto scan = proto::FindReply(stream, proto::kCmdLinkTest, 1, kSeq);
    EXPECT_EQ(scan.status, ReplyStatus::kNeedMore);
    EXPECT_EQ(scan.consumed, 3u);
    EXPECT_EQ(scan.dropped, DecodeStatus::kBadStart);
}

// A device error still counts as found. The status goes to device, and payload holds only the
// bytes after it, here none.
TEST(FindReply, ReportsTheDeviceStatus) {
    const Bytes r = Reply(1, proto::kCmdGen2Read, {}, proto::kDevNoTag);
    const auto scan = proto::FindReply(r, proto::kCmdGen2Read, 1, kSeq);
    ASSERT_EQ(scan.status, ReplyStatus::kFound);
    EXPECT_EQ(scan.device, proto::kDevNoTag);
    EXPECT_TRUE(scan.payload.empty());
}

}  // namespace
