// Replies that come slowly over TCP: one under way may go on past the time-out while its bytes
// keep coming, so a slow reader's large replies arrive; a peer that never finishes still fails
// within a bound.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "LinkHarness.h"
#include "Loopback.h"
#include "Protocol.h"

namespace linktest {
namespace {

class SlowReply : public LinkEnv {};

// Off-line records of 30-byte IDs, record i carrying i in its first two ID bytes.
std::string OffLineScenario(const test::TempDir &dir, int stored) {
    std::string json = R"({"tags": [], "offline": [)";
    for (int i = 0; i < stored; ++i) {
        char id[61];
        std::snprintf(id, sizeof id, "%04X", i);
        for (int k = 4; k < 60; ++k) id[k] = "0123456789ABCDEF"[k % 16];
        id[60] = '\0';
        char record[160];
        std::snprintf(record, sizeof record, R"(%s{"time": "2024-03-11 10:20:%02d", "type": 4, "id": "%s"})", i ? "," : "",
                      i % 60, id);
        json += record;
    }
    json += "]}";
    const std::string path = dir / "scenario.json";
    std::ofstream(path) << json;
    return path;
}

// About a byte a millisecond: a read of 100 such records is some 3.9 KB and takes about twice the
// default time-out to come in.
TEST_F(SlowReply, OffLineRecordsFromAReaderSendingByteByByteArriveOverTcp) {
    test::TempDir dir;
    test::SimProcess sim({"--scenario", OffLineScenario(dir, 150), "--fault", "bytewise", "--fault-command", "0x51"});
    ReaderHandle h = 0;
    ASSERT_EQ(OpenKept(sim, Via::kTcp, h), READER_OK);
    std::vector<OffLineRecord> records(READER_MAX_OFFLINE_RECORDS);
    uint8_t more = 0xEE;
    int32_t count = 150;
    setenv("READER_TRACE", "1", 1);
    ::testing::internal::CaptureStderr();
    const ReaderStatus s = GetOLData(h, &more, &count, records.data());
    const std::string trace = ::testing::internal::GetCapturedStderr();
    unsetenv("READER_TRACE");
    ASSERT_EQ(s, READER_OK) << trace;
    ASSERT_EQ(count, 150);
    EXPECT_EQ(more, 0);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(records[i].idLength, 30) << i;
        EXPECT_EQ((records[i].id[0] << 8) | records[i].id[1], i);
    }
    // Two reads, of 100 and of 50 records, each coming in slowly.
    size_t reads = 0;
    for (size_t at = trace.find("read off-line records:"); at != std::string::npos;
         at = trace.find("read off-line records:", at + 1)) {
        EXPECT_NE(trace.substr(at, trace.find('\n', at) - at).find(": ok,"), std::string::npos) << trace;
        ++reads;
    }
    EXPECT_EQ(reads, 2u) << trace;
}

// A peer that starts a frame claiming the largest payload, then sends a byte every 20 ms for ever:
// the reply keeps coming but never ends, and the call still fails, at the time-out plus at most the
// largest frame's time at 4800 bps.
TEST_F(SlowReply, AReplyThatNeverEndsFailsWithinABound) {
    uint16_t port = 0;
    int listener = -1;
    ASSERT_NO_THROW(listener = test::ListenOnLoopback(port));
    std::atomic<bool> stop{false};
    std::thread peer([&] {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) return;
        uint8_t request[64];
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0 || read(fd, request, sizeof request) < int(proto::kOverhead)) {
            close(fd);
            return;
        }
        const uint8_t head[] = {proto::kStartByte, 0x01, request[2], 0x10, 0x01, uint8_t(request[5] | proto::kReplyFlag)};
        (void)!send(fd, head, sizeof head, MSG_NOSIGNAL);
        while (!stop) {
            const uint8_t b = 0x5A;
            if (send(fd, &b, 1, MSG_NOSIGNAL) != 1) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        close(fd);
    });
    constexpr int kTimeoutMs = 300;
    setenv("READER_TIMEOUT_MS", std::to_string(kTimeoutMs).c_str(), 1);
    ReaderHandle h = 0;
    const std::string address = "127.0.0.1:" + std::to_string(port);
    ASSERT_EQ(OpenReader(&h, PORT_TCPIP, address.c_str()), READER_OK);
    opened_.push_back(h);
    Stopwatch w;
    EXPECT_EQ(StopRFwork(h), READER_ERR_TIMEOUT);
    const long long ms = w.Ms();
    stop = true;
    peer.join();
    close(listener);
    const long long frameMs = (long long)proto::kMaxFrame * 10 * 1000 / 4800;
    EXPECT_GE(ms, kTimeoutMs);
    // Generous: a loaded machine may wake late, but a hang would take for ever.
    EXPECT_LE(ms, kTimeoutMs + frameMs + 5000);
}

}  // namespace
}  // namespace linktest
