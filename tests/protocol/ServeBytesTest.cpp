// The simulated reader's side of the codec: which frames it answers and how.
#include <gtest/gtest.h>

#include <vector>

#include "Protocol.h"
#include "ReaderModel.h"
#include "Server.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Encodes one request frame with sequence 9 unless another is given; a failed Encode is recorded
// as a test failure but the test goes on with whatever out holds.
Bytes Request(uint8_t station, uint8_t command, const Bytes &payload = {}, uint8_t sequence = 9) {
    Bytes out;
    EXPECT_TRUE(proto::Encode(station, sequence, command, payload, out));
    return out;
}

// One request the model answered, as the callback saw it: the request's station and command, and a
// copy of the reply it was handed.
struct Answered {
    uint8_t station;
    uint8_t command;
    sim::Reply reply;
};

class ServeBytesTest : public ::testing::Test {
protected:
    // Runs ServeBytes over the whole input against the fixture's model and keeps one entry per
    // callback, so got.size() is the number of requests answered; consumed, when given, gets the
    // number of bytes ServeBytes says it used up. The model lives as long as the test, so reader
    // number, reset requests and baud codes carry from one call to the next.
    std::vector<Answered> Serve(const Bytes &in, size_t *consumed = nullptr) {
        std::vector<Answered> got;
        const size_t used = sim::ServeBytes(model, in, [&](const proto::Frame &req, sim::Reply &reply) {
            got.push_back({req.station, req.command, reply});
        });
        if (consumed) *consumed = used;
        return got;
    }
    sim::ReaderModel model{sim::Options{}};
};

TEST_F(ServeBytesTest, AnswersItsOwnNumberAndAnyStationOnly) {
    struct Case {
        uint8_t station;
        bool answered;
    };
    // With default options station 1 and 255 are answered; 2, 0 and 10 get no callback at all, not
    // an error reply.
    for (const Case c : {Case{1, true}, Case{255, true}, Case{2, false}, Case{0, false}, Case{10, false}}) {
        const auto got = Serve(Request(c.station, proto::kCmdLinkTest));
        EXPECT_EQ(got.size(), c.answered ? 1u : 0u) << int(c.station);
    }
}

TEST_F(ServeBytesTest, FollowsTheReaderNumber) {
    // Once the number is 7, station 1 is no longer answered.
    model.SetReaderNumber(7);
    EXPECT_EQ(Serve(Request(1, proto::kCmdLinkTest)).size(), 0u);
    EXPECT_EQ(Serve(Request(7, proto::kCmdLinkTest)).size(), 1u);
}

TEST_F(ServeBytesTest, SkipsDamagedBytesRepliesAndKeepsATrailingPartialFrame) {
    // The input is 4 noise bytes, a request with a damaged last byte, a frame carrying the reply
    // flag, a good request to station 255, then the first 3 bytes of another request; only the
    // good one may be answered.
    Bytes in{0x00, 0xA5, 0xFF, 0xFF};  // noise and an impossible header
    Bytes bad = Request(1, proto::kCmdLinkTest);
    bad.back() ^= 1;
    const Bytes reply = Request(1, proto::kCmdLinkTest | proto::kReplyFlag, {0});
    const Bytes good = Request(255, proto::kCmdFirmwareVersion);
    const Bytes next = Request(1, proto::kCmdLinkTest);
    for (const Bytes *b : std::initializer_list<const Bytes *>{&bad, &reply, &good}) in.insert(in.end(), b->begin(), b->end());
    const size_t before = in.size();
    // A header cut short at the end stays unconsumed, so consumed must equal the length before it
    // and a later read can complete the frame.
    in.insert(in.end(), next.begin(), next.begin() + 3);

    size_t consumed = 0;
    const auto got = Serve(in, &consumed);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].command, proto::kCmdFirmwareVersion);
    EXPECT_EQ(got[0].reply.status, proto::kDevOk);
    EXPECT_EQ(got[0].reply.data, (Bytes{2, 6, 0, 3}));
    EXPECT_EQ(consumed, before);
}

TEST_F(ServeBytesTest, UnknownCommandsAndBadRequestsGetAnErrorStatus) {
    // 0x7E is a command the model does not know; it still answers, with an error status.
    auto got = Serve(Request(1, 0x7E));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].reply.status, proto::kDevUnknownCommand);
    // A link test carrying a one-byte payload is refused as a bad request.
    got = Serve(Request(1, proto::kCmdLinkTest, {1}));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].reply.status, proto::kDevBadRequest);
}

TEST_F(ServeBytesTest, NothingAfterAResetIsAnswered) {
    // The reset is answered and ServeBytes stops there: consumed covers only the reset frame, the
    // link test behind it is left unread, and the model holds a reset request until
    // TakeResetRequest takes it.
    Bytes in = Request(1, proto::kCmdReset);
    const Bytes after = Request(1, proto::kCmdLinkTest);
    in.insert(in.end(), after.begin(), after.end());
    size_t consumed = 0;
    const auto got = Serve(in, &consumed);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].command, proto::kCmdReset);
    EXPECT_TRUE(model.TakeResetRequest());
    EXPECT_EQ(consumed, in.size() - after.size());
}

TEST_F(ServeBytesTest, ABaudCodeTakesEffectAtTheNextReset) {
    // Code 4 is only stored as pending; the active code stays 0 (9600 baud) until Reboot makes it
    // 4 (115200). The payloads {5}, {} and {0, 0} are then refused and leave the pending code at
    // 4.
    auto got = Serve(Request(1, proto::kCmdSetBaudRate, {4}));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].reply.status, proto::kDevOk);
    EXPECT_EQ(model.PendingBaudCode(), 4);
    EXPECT_EQ(model.ActiveBaudCode(), 0);
    EXPECT_EQ(sim::ReaderModel::BaudRateOf(model.ActiveBaudCode()), 9600u);
    model.Reboot();
    EXPECT_EQ(model.ActiveBaudCode(), 4);
    EXPECT_EQ(sim::ReaderModel::BaudRateOf(model.ActiveBaudCode()), 115200u);

    for (const Bytes &bad : {Bytes{5}, Bytes{}, Bytes{0, 0}}) {
        got = Serve(Request(1, proto::kCmdSetBaudRate, bad));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].reply.status, proto::kDevBadRequest);
    }
    EXPECT_EQ(model.PendingBaudCode(), 4);
}

TEST(EncodeReply, SendsTheStatusByteFirstUnderTheReplyFlagWithTheRequestsSequence) {
    Bytes out;
    // Decoding the output with FindReply for station 1 and sequence 0x5C proves the reply keeps
    // the request's sequence and carries the reply flag; the payload FindReply gives back is the
    // data without the leading status byte.
    ASSERT_TRUE(sim::EncodeReply(1, 0x5C, proto::kCmdFirmwareVersion, sim::Reply{proto::kDevOk, {2, 6, 0, 3}}, out));
    const auto scan = proto::FindReply(out, proto::kCmdFirmwareVersion, 1, 0x5C);
    ASSERT_EQ(scan.status, proto::ReplyStatus::kFound);
    EXPECT_EQ(Bytes(scan.payload.begin(), scan.payload.end()), (Bytes{2, 6, 0, 3}));
}

TEST(EncodeReply, AnAnswerLargerThanOneFrameIsRefusedNotCut) {
    Bytes out;
    // The status byte plus kMaxPayload - 1 data bytes fill a payload exactly, giving a frame of
    // kMaxFrame bytes; one more data byte makes EncodeReply fail and leave out empty.
    const sim::Reply fits{proto::kDevOk, Bytes(proto::kMaxPayload - 1, 0x11)};
    ASSERT_TRUE(sim::EncodeReply(1, 1, proto::kCmdIdentifyMultiple, fits, out));
    EXPECT_EQ(out.size(), proto::kMaxFrame);
    out.clear();
    const sim::Reply over{proto::kDevOk, Bytes(proto::kMaxPayload, 0x11)};
    EXPECT_FALSE(sim::EncodeReply(1, 1, proto::kCmdIdentifyMultiple, over, out));
    EXPECT_TRUE(out.empty());
}

// A request behind a stray start byte or a broken-off header is still answered.
TEST_F(ServeBytesTest, ARequestBehindAStrayStartByteIsAnswered) {
    // The prefixes are a lone start byte and a start byte followed by part of a header; in both,
    // ServeBytes must use up the whole input and call back once, for the request with sequence
    // 0x33.
    for (const Bytes &before : {Bytes{0xA5}, Bytes{0xA5, 0x01, 0x03, 0x00, 0x20}}) {
        Bytes in = before;
        const Bytes req = Request(1, proto::kCmdFirmwareVersion, {}, 0x33);
        in.insert(in.end(), req.begin(), req.end());
        std::vector<uint8_t> sequences;
        EXPECT_EQ(sim::ServeBytes(model, in, [&](const proto::Frame &r, sim::Reply &) { sequences.push_back(r.sequence); }),
                  in.size());
        EXPECT_EQ(sequences, std::vector<uint8_t>{0x33});
    }
}

}  // namespace
