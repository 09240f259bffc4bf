// The receive buffer that scans as bytes come in: the same results as FindReply over everything
// kept after each read, and a bounded number of looks at each byte whatever arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Protocol.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kStation = 1;
constexpr uint8_t kCommand = proto::kCmdFirmwareVersion;
constexpr uint8_t kSeq = 0x2A;

Bytes Frame(uint8_t command, const Bytes &payload, uint8_t sequence = kSeq, uint8_t station = kStation) {
    Bytes out;
    EXPECT_TRUE(proto::Encode(station, sequence, command, payload, out));
    return out;
}

Bytes TheReply() { return Frame(kCommand | proto::kReplyFlag, {proto::kDevOk, 3, 1}); }

void Append(Bytes &to, const Bytes &from) { to.insert(to.end(), from.begin(), from.end()); }

// A header claiming the largest frame, never finished.
Bytes LongHeader() { return {proto::kStartByte, kStation, kSeq, 0x10, 0x01, kCommand}; }

// Start bytes of one-byte frames with a wrong CRC, behind a header that claims a long frame.
Bytes FalseStarts(size_t size) {
    Bytes out = LongHeader();
    while (out.size() < size) Append(out, {proto::kStartByte, kStation, kSeq, 0x00, 0x01, kCommand, 0x00, 0x00});
    return out;
}

// Headers claiming long frames, one behind the other: every start byte waits for thousands of bytes.
Bytes NestedHeaders(size_t size) {
    Bytes out;
    while (out.size() < size) Append(out, {proto::kStartByte, kStation, kSeq, 0x10, 0x00});
    return out;
}

// Whole frames that are no reply inside a frame still to come: each gives it up.
Bytes FramesInsideALongOne(size_t count) {
    Bytes out = LongHeader();
    for (size_t i = 0; i < count; ++i) Append(out, Frame(proto::kCmdLinkTest, {uint8_t(i), 0xA5, 0x10, 0x01}));
    return out;
}

uint32_t Next(uint32_t &seed) { return seed = seed * 1103515245u + 12345u; }

// Random bytes, thick with start bytes, plausible lengths, damaged and whole frames.
Bytes Mixed(uint32_t seed, size_t size) {
    Bytes out;
    while (out.size() < size) {
        switch (Next(seed) >> 16 & 7) {
        case 0: Append(out, Frame(proto::kCmdLinkTest | proto::kReplyFlag, {0})); break;
        case 1: {
            Bytes f = Frame(kCommand | proto::kReplyFlag, {0, uint8_t(seed)}, uint8_t(seed >> 8 & 1 ? kSeq : kSeq - 1));
            f.resize(f.size() - (Next(seed) >> 16) % f.size());  // often cut short
            Append(out, f);
            break;
        }
        case 2: Append(out, {proto::kStartByte, uint8_t(seed), kSeq, uint8_t(Next(seed) >> 16 & 0x11), uint8_t(seed >> 24)}); break;
        case 3: Append(out, {proto::kStartByte}); break;
        default: out.push_back(uint8_t(Next(seed) >> 16));
        }
    }
    return out;
}

// Like the simulator's garbage: every start byte claims a length beyond any frame.
Bytes Garbage(uint32_t seed, size_t size) {
    Bytes out(size);
    for (size_t i = 0; i < size; ++i) out[i] = uint8_t(Next(seed) >> 16);
    for (size_t i = 0; i + 3 < size; ++i)
        if (out[i] == proto::kStartByte) out[i + 3] = 0xFF;
    return out;
}

struct Stream {
    std::string name;
    Bytes bytes;
};

std::vector<Stream> Streams() {
    std::vector<Stream> s;
    s.push_back({"false starts", FalseStarts(3 * proto::kMaxFrame)});
    s.push_back({"nested headers", NestedHeaders(3 * proto::kMaxFrame)});
    s.push_back({"frames inside a long one", FramesInsideALongOne(300)});
    s.push_back({"garbage", Garbage(7, 5 * proto::kMaxFrame)});
    for (uint32_t seed : {1u, 2u, 3u}) s.push_back({"mixed " + std::to_string(seed), Mixed(seed, 4 * proto::kMaxFrame)});
    for (Stream &t : s) Append(t.bytes, TheReply());
    // The reply inside a frame still to come, the rest arriving after it.
    Bytes inside = LongHeader();
    Append(inside, TheReply());
    Append(inside, Bytes(200, 0x11));
    s.push_back({"reply inside a long frame", inside});
    return s;
}

// Read sizes: a function of the read's number.
const std::vector<std::pair<std::string, std::function<size_t(size_t)>>> kReads = {
    {"byte by byte", [](size_t) { return size_t(1); }},
    {"3 bytes", [](size_t) { return size_t(3); }},
    {"uneven", [](size_t i) { return 1 + (i * 7919) % 613; }},
    {"large", [](size_t) { return size_t(16384); }},
};

// What a scan reports, the payload by value, to compare two scans over different buffers.
std::string Describe(const proto::ReplyScan &s) {
    std::string out = "status " + std::to_string(int(s.status)) + " consumed " + std::to_string(s.consumed) +
                      " dropped " + std::to_string(int(s.dropped)) + " other " + std::to_string(s.otherReply);
    if (s.status != proto::ReplyStatus::kNeedMore)
        out += " station " + std::to_string(s.station) + " device " + std::to_string(s.device) + " payload " +
               std::string(s.payload.begin(), s.payload.end());
    return out;
}

// Feeds `bytes` in reads of `readSize` to a Receiver, scanning after each read until it needs more.
// With `compare`, the old receive loop runs alongside: FindReply over the whole buffer after each
// read, what it used up moved out; every scan must match. Returns the bytes looked at.
uint64_t Feed(const Bytes &bytes, const std::function<size_t(size_t)> &readSize, bool compare, size_t *found = nullptr) {
    auto rx = std::make_unique<proto::Receiver>();
    Bytes kept;
    size_t scans = 0, replies = 0;
    for (size_t at = 0, read = 0; at < bytes.size(); ++read) {
        const std::span<uint8_t> room = rx->Room();
        EXPECT_FALSE(room.empty());
        if (room.empty()) break;
        const size_t n = std::min({room.size(), bytes.size() - at, readSize(read)});
        std::memcpy(room.data(), bytes.data() + at, n);
        rx->Added(n);
        kept.insert(kept.end(), bytes.begin() + long(at), bytes.begin() + long(at + n));
        at += n;
        for (;;) {
            const proto::ReplyScan got = rx->Scan(kCommand, kStation, kSeq);
            ++scans;
            if (got.status == proto::ReplyStatus::kFound) ++replies;
            if (compare) {
                const proto::ReplyScan want = proto::FindReply(kept, kCommand, kStation, kSeq);
                EXPECT_EQ(Describe(got), Describe(want)) << "scan " << scans << ", after " << at << " bytes";
                if (Describe(got) != Describe(want)) return rx->Examined();
                kept.erase(kept.begin(), kept.begin() + long(want.consumed));
                EXPECT_EQ(rx->Size(), kept.size());
            }
            if (got.status == proto::ReplyStatus::kNeedMore) break;
        }
    }
    if (found) *found = replies;
    return rx->Examined();
}

TEST(Receiver, GivesWhatFindReplyGivesOverTheBytesKept) {
    for (const Stream &stream : Streams()) {
        for (const auto &[readName, readSize] : kReads) {
            SCOPED_TRACE(stream.name + ", " + readName);
            size_t found = 0;
            Feed(stream.bytes, readSize, true, &found);
            EXPECT_GE(found, 1u);  // the reply at the end, and in the mixed streams some on the way
        }
    }
}

// A frame still to come at the front does not make later bytes be looked at again with each read:
// the count stays a small multiple of what arrived, however it arrives.
TEST(Receiver, LooksAtEachByteABoundedNumberOfTimes) {
    for (const Stream &stream : Streams()) {
        for (const auto &[readName, readSize] : kReads) {
            SCOPED_TRACE(stream.name + ", " + readName);
            const uint64_t examined = Feed(stream.bytes, readSize, false);
            EXPECT_GE(examined, stream.bytes.size());
            EXPECT_LE(examined, 10 * stream.bytes.size());
        }
    }
}

TEST(Receiver, ClearForgetsEverything) {
    proto::Receiver rx;
    const Bytes half = FalseStarts(100);
    std::memcpy(rx.Room().data(), half.data(), half.size());
    rx.Added(half.size());
    EXPECT_EQ(rx.Scan(kCommand, kStation, kSeq).status, proto::ReplyStatus::kNeedMore);
    EXPECT_EQ(rx.Size(), half.size());
    rx.Clear();
    EXPECT_EQ(rx.Size(), 0u);
    const Bytes reply = TheReply();
    std::memcpy(rx.Room().data(), reply.data(), reply.size());
    rx.Added(reply.size());
    const proto::ReplyScan scan = rx.Scan(kCommand, kStation, kSeq);
    EXPECT_EQ(scan.status, proto::ReplyStatus::kFound);
    EXPECT_EQ(scan.consumed, reply.size());
    EXPECT_EQ(scan.dropped, proto::DecodeStatus::kOk);
    EXPECT_EQ(Bytes(scan.payload.begin(), scan.payload.end()), (Bytes{3, 1}));
}

}  // namespace
