#include <gtest/gtest.h>

#include <vector>

#include "Protocol.h"

namespace {

using proto::DecodeStatus;
using proto::ReplyStatus;
using Bytes = std::vector<uint8_t>;

Bytes Frame(uint8_t station, uint8_t command, const Bytes &payload) {
    Bytes out;
    proto::Encode(station, command, payload, out);
    return out;
}

Bytes Reply(uint8_t station, uint8_t command, const Bytes &data, uint8_t device = proto::kDevOk) {
    Bytes payload{device};
    payload.insert(payload.end(), data.begin(), data.end());
    return Frame(station, command | proto::kReplyFlag, payload);
}

TEST(Crc16, MatchesTheCcittFalseCheckValue) {
    const Bytes check{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(proto::Crc16(check), 0x29B1);
}

TEST(Codec, RoundTripsPayloadsOfEverySize) {
    for (size_t size : {size_t(0), size_t(1), size_t(33), proto::kMaxPayload}) {
        Bytes payload(size);
        for (size_t i = 0; i < size; ++i) payload[i] = uint8_t(i * 7);
        const Bytes frame = Frame(3, 0x42, payload);
        ASSERT_EQ(frame.size(), size + proto::kOverhead);
        const auto r = proto::Decode(frame);
        ASSERT_EQ(r.status, DecodeStatus::kOk) << size;
        EXPECT_EQ(r.consumed, frame.size());
        EXPECT_EQ(r.frame.station, 3);
        EXPECT_EQ(r.frame.command, 0x42);
        EXPECT_EQ(Bytes(r.frame.payload.begin(), r.frame.payload.end()), payload);
    }
}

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
    badByte[5] ^= 0x10;  // payload changed under the CRC
    const Case cases[] = {
        {"bad CRC", badCrc, DecodeStatus::kBadCrc, 1},
        {"changed payload", badByte, DecodeStatus::kBadCrc, 1},
        {"length beyond the largest frame", {0xA5, 1, 0x10, 0x02, 0x81, 0, 0}, DecodeStatus::kTooLarge, 1},
        {"huge length", {0xA5, 1, 0xFF, 0xFF, 0x81}, DecodeStatus::kTooLarge, 1},
        {"no command", {0xA5, 1, 0x00, 0x00, 0x12, 0x34}, DecodeStatus::kBadLength, 1},
        {"garbage before a frame", {0x00, 0x13, 0xA5, 1, 0, 1}, DecodeStatus::kBadStart, 2},
    };
    for (const auto &c : cases) {
        const auto r = proto::Decode(c.bytes);
        EXPECT_EQ(r.status, c.want) << c.what;
        EXPECT_EQ(r.consumed, c.consumed) << c.what;
    }
}

TEST(Codec, LargestPayloadIsAcceptedOneMoreIsNot) {
    const Bytes header{0xA5, 1, uint8_t((proto::kMaxPayload + 1) >> 8), uint8_t(proto::kMaxPayload + 1)};
    EXPECT_EQ(proto::Decode(header).status, DecodeStatus::kNeedMore);
    const Bytes over{0xA5, 1, uint8_t((proto::kMaxPayload + 2) >> 8), uint8_t(proto::kMaxPayload + 2)};
    EXPECT_EQ(proto::Decode(over).status, DecodeStatus::kTooLarge);
}

TEST(FindReply, FindsTheReplyBehindGarbageAndDamagedFrames) {
    Bytes stream{0x00, 0xA5, 0xFF, 0xFF, 0x13};  // noise, then a header claiming a huge length
    Bytes damaged = Reply(1, proto::kCmdFirmwareVersion, {7, 7, 7, 7});
    damaged[6] ^= 0xFF;
    const Bytes echo = Frame(255, proto::kCmdFirmwareVersion, {});  // our own request, echoed
    const Bytes good = Reply(1, proto::kCmdFirmwareVersion, {2, 6, 0, 3});
    for (const Bytes *b : std::initializer_list<const Bytes *>{&damaged, &echo, &good}) stream.insert(stream.end(), b->begin(), b->end());

    const auto scan = proto::FindReply(stream, proto::kCmdFirmwareVersion, proto::kAnyStation);
    ASSERT_EQ(scan.status, ReplyStatus::kFound);
    EXPECT_EQ(scan.consumed, stream.size());
    EXPECT_EQ(scan.device, proto::kDevOk);
    EXPECT_EQ(Bytes(scan.payload.begin(), scan.payload.end()), (Bytes{2, 6, 0, 3}));
    EXPECT_EQ(scan.dropped, DecodeStatus::kTooLarge);  // the worst thing skipped, not the last

    const auto onlyDamaged = proto::FindReply(std::span<const uint8_t>(damaged), proto::kCmdFirmwareVersion, 1);
    EXPECT_EQ(onlyDamaged.status, ReplyStatus::kNeedMore);
    EXPECT_EQ(onlyDamaged.dropped, DecodeStatus::kBadCrc);
    EXPECT_EQ(onlyDamaged.consumed, damaged.size());
}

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
        {"half a reply", Bytes{0xA5, 2, 0, 2, 0x81}, 2, ReplyStatus::kNeedMore},
        {"only a request", Frame(2, proto::kCmdLinkTest, {}), 2, ReplyStatus::kNeedMore},
    };
    for (const auto &c : cases) EXPECT_EQ(proto::FindReply(c.bytes, proto::kCmdLinkTest, c.station).status, c.want) << c.what;
}

TEST(FindReply, PassesOverALateReplyToAnotherCommand) {
    Bytes stream = Reply(2, proto::kCmdFirmwareVersion, {2, 6, 0, 3});
    const auto alone = proto::FindReply(stream, proto::kCmdLinkTest, 2);
    EXPECT_EQ(alone.status, ReplyStatus::kNeedMore);
    EXPECT_EQ(alone.consumed, stream.size());
    EXPECT_TRUE(alone.otherReply);

    const Bytes awaited = Reply(2, proto::kCmdLinkTest, {});
    stream.insert(stream.end(), awaited.begin(), awaited.end());
    const auto scan = proto::FindReply(stream, proto::kCmdLinkTest, 2);
    ASSERT_EQ(scan.status, ReplyStatus::kFound);
    EXPECT_EQ(scan.consumed, stream.size());
    EXPECT_TRUE(scan.payload.empty());
}

TEST(FindReply, KeepsAPartialFrameAndDropsWhatCameBefore) {
    const Bytes good = Reply(1, proto::kCmdLinkTest, {});
    Bytes stream{0x11, 0x22, 0x33};
    stream.insert(stream.end(), good.begin(), good.begin() + 4);
    const auto scan = proto::FindReply(stream, proto::kCmdLinkTest, 1);
    EXPECT_EQ(scan.status, ReplyStatus::kNeedMore);
    EXPECT_EQ(scan.consumed, 3u);
    EXPECT_EQ(scan.dropped, DecodeStatus::kBadStart);
}

TEST(FindReply, ReportsTheDeviceStatus) {
    const Bytes r = Reply(1, proto::kCmdGen2Read, {}, proto::kDevNoTag);
    const auto scan = proto::FindReply(r, proto::kCmdGen2Read, 1);
    ASSERT_EQ(scan.status, ReplyStatus::kFound);
    EXPECT_EQ(scan.device, proto::kDevNoTag);
    EXPECT_TRUE(scan.payload.empty());
}

}  // namespace
