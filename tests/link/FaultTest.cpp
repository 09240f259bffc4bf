// A reader that misbehaves (reader-sim --fault) gives a failure in bounded time, never a hang or a crash;
// READER_TRACE names the reason.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <fstream>

#include "LinkHarness.h"

namespace linktest {
namespace {

constexpr int kTimeoutMs = 300;
// Margin for a loaded machine; the library itself adds no more than a poll wake-up.
constexpr int kSlackMs = 100;

long RssKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

enum class Call { kLinkTest, kFirmware };
enum class When { kAtTimeout, kAtOnce };

struct FaultCase {
    const char *name;
    std::vector<std::string> args;
    Call call;
    ReaderStatus want;
    When when;
    StationNumber station = STATION_ANY;
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

const FaultCase kFaults[] = {
    {"Stall", {"--fault", "stall"}, Call::kLinkTest, READER_ERR_TIMEOUT, When::kAtTimeout},
    {"Truncate", {"--fault", "truncate"}, Call::kFirmware, READER_ERR_TIMEOUT, When::kAtTimeout},
    {"BadCrc", {"--fault", "badcrc"}, Call::kFirmware, READER_ERR_TIMEOUT, When::kAtTimeout},
    {"HugeLength", {"--fault", "hugelength"}, Call::kLinkTest, READER_ERR_TIMEOUT, When::kAtTimeout},
    {"Garbage", {"--fault", "garbage"}, Call::kFirmware, READER_ERR_TIMEOUT, When::kAtTimeout},
    {"OtherStation", {"--fault", "station"}, Call::kLinkTest, READER_ERR_STATION, When::kAtOnce, 1},
    {"OversizeVersion", {"--fault", "oversize"}, Call::kFirmware, READER_ERR_TOO_LARGE, When::kAtOnce},
    {"OversizeLinkTest", {"--fault", "oversize"}, Call::kLinkTest, READER_ERR_TOO_LARGE, When::kAtOnce},
    {"CloseMidReply", {"--fault", "close"}, Call::kFirmware, READER_ERR_IO, When::kAtOnce},
};

class Faults : public LinkEnv, public ::testing::WithParamInterface<std::tuple<FaultCase, Via>> {};

TEST_P(Faults, FailInBoundedTimeAndWriteNothing) {
    const auto &[c, via] = GetParam();
    setenv("READER_TIMEOUT_MS", std::to_string(kTimeoutMs).c_str(), 1);
    test::TempDir dir;
    test::SimProcess sim(SimArgs(via, dir, c.args));
    SelectStation(c.station);
    ReaderHandle h = 0;
    ASSERT_EQ(OpenKept(sim, via, h), READER_OK);

    const long rssBefore = RssKb();
    for (int round = 0; round < 2; ++round) {
        VersionRecord v = {{0xEE, 0xEE, 0xEE, 0xEE}};
        Stopwatch w;
        const ReaderStatus s = c.call == Call::kLinkTest ? StopRFwork(h) : GetFirmwareVersion(h, &v);
        const long long ms = w.Ms();
        EXPECT_EQ(s, c.want) << "round " << round;
        if (round == 0 && c.when == When::kAtTimeout) {
            EXPECT_GE(ms, kTimeoutMs);
            EXPECT_LE(ms, kTimeoutMs + kSlackMs);
        } else if (round == 0) {
            EXPECT_LE(ms, kSlackMs);
        } else {
            EXPECT_LE(ms, kTimeoutMs + kSlackMs);
        }
        EXPECT_EQ(v.bytes[0], 0xEE) << "the record is written only on success";
        if (c.want == READER_ERR_IO) break;  // the link is gone
    }
    // The library's buffers are fixed: a flood does not make it grow.
    EXPECT_LT(RssKb() - rssBefore, 8 * 1024);
    EXPECT_EQ(CloseReader(h), READER_OK);
    opened_.clear();
    EXPECT_TRUE(sim.Alive()) << "the misbehaving reader itself must not crash";
}

INSTANTIATE_TEST_SUITE_P(Kinds, Faults, ::testing::Combine(::testing::ValuesIn(kFaults), ::testing::Values(Via::kTcp, Via::kPty)),
                         [](const auto &p) {
                             return std::string(std::get<0>(p.param).name) + ViaName(std::get<1>(p.param));
                         });

class Misbehaving : public LinkEnv, public ::testing::WithParamInterface<Via> {};

TEST_P(Misbehaving, ARepliesOneByteAtATimeIsStillRead) {
    test::TempDir dir;
    test::SimProcess sim(SimArgs(GetParam(), dir, {"--fault", "bytewise"}));
    ReaderHandle h = 0;
    ASSERT_EQ(OpenKept(sim, GetParam(), h), READER_OK);
    EXPECT_EQ(StopRFwork(h), READER_OK);
    VersionRecord v{};
    EXPECT_EQ(GetFirmwareVersion(h, &v), READER_OK);
    EXPECT_EQ(v.bytes[0], 2);
    EXPECT_EQ(v.bytes[3], 3);
}

TEST_P(Misbehaving, ALateReplyDoesNotSpoilTheNextExchange) {
    setenv("READER_TIMEOUT_MS", std::to_string(kTimeoutMs).c_str(), 1);
    test::TempDir dir;
    // Only the firmware version comes late, after the library gave up on it.
    test::SimProcess sim(SimArgs(GetParam(), dir, {"--fault", "late", "--fault-command", "2", "--fault-delay-ms", "450"}));
    ReaderHandle h = 0;
    ASSERT_EQ(OpenKept(sim, GetParam(), h), READER_OK);
    VersionRecord v{};
    Stopwatch w;
    EXPECT_EQ(GetFirmwareVersion(h, &v), READER_ERR_TIMEOUT);
    EXPECT_GE(w.Ms(), kTimeoutMs);
    usleep(400 * 1000);  // the late firmware reply is now waiting in the link
    EXPECT_EQ(StopRFwork(h), READER_OK);
    EXPECT_EQ(StopRFwork(h), READER_OK);
}

TEST_P(Misbehaving, ALateReplyArrivingDuringTheNextExchangeIsPassedOver) {
    setenv("READER_TIMEOUT_MS", "500", 1);
    test::TempDir dir;
    // The firmware reply comes halfway through the next exchange, whose request then waits behind it.
    test::SimProcess sim(SimArgs(GetParam(), dir, {"--fault", "late", "--fault-command", "2", "--fault-delay-ms", "750"}));
    ReaderHandle h = 0;
    ASSERT_EQ(OpenKept(sim, GetParam(), h), READER_OK);
    VersionRecord v{};
    EXPECT_EQ(GetFirmwareVersion(h, &v), READER_ERR_TIMEOUT);
    EXPECT_EQ(StopRFwork(h), READER_OK);
    EXPECT_EQ(StopRFwork(h), READER_OK);
}

TEST_P(Misbehaving, TheOtherCommandsOfAFaultyReaderStillWork) {
    test::TempDir dir;
    test::SimProcess sim(SimArgs(GetParam(), dir, {"--fault", "oversize", "--fault-command", "2"}));
    ReaderHandle h = 0;
    ASSERT_EQ(OpenKept(sim, GetParam(), h), READER_OK);
    VersionRecord v{};
    EXPECT_EQ(GetFirmwareVersion(h, &v), READER_ERR_TOO_LARGE);
    EXPECT_EQ(StopRFwork(h), READER_OK);
}

TEST_P(Misbehaving, ALinkDroppedInTheMiddleOfAReplyCanBeOpenedAgain) {
    test::TempDir dir;
    test::SimProcess sim(SimArgs(GetParam(), dir, {"--fault", "close", "--fault-command", "2"}));
    for (int round = 0; round < 3; ++round) {
        ReaderHandle h = 0;
        ASSERT_EQ(Open(sim, GetParam(), h), READER_OK) << "round " << round;
        EXPECT_EQ(StopRFwork(h), READER_OK) << "round " << round;
        VersionRecord v{};
        Stopwatch w;
        EXPECT_EQ(GetFirmwareVersion(h, &v), READER_ERR_IO) << "round " << round;
        EXPECT_LE(w.Ms(), kSlackMs);
        EXPECT_EQ(CloseReader(h), READER_OK);
    }
    EXPECT_TRUE(sim.Alive());
}

INSTANTIATE_TEST_SUITE_P(Via, Misbehaving, ::testing::Values(Via::kTcp, Via::kPty),
                         [](const auto &p) { return ViaName(p.param); });

class Trace : public LinkEnv {
protected:
    void SetUp() override {
        LinkEnv::SetUp();
        setenv("READER_TRACE", "1", 1);
        setenv("READER_TIMEOUT_MS", "200", 1);
    }
};

// Runs `body` with standard error captured and returns what the library wrote.
template <class F> std::string Traced(F body) {
    ::testing::internal::CaptureStderr();
    body();
    return ::testing::internal::GetCapturedStderr();
}

TEST_F(Trace, NamesTheReasonOfEachOpenFailure) {
    test::TempDir dir;
    test::SimProcess sim(SimArgs(Via::kPty, dir));
    ReaderHandle h = 0, kept = 0;
    struct Case {
        const char *reason;
        std::function<void()> call;
    };
    const test::ClosedPort closed;
    const std::string locked = dir / "locked";
    close(open(locked.c_str(), O_CREAT | O_WRONLY, 0000));
    std::vector<Case> cases = {
        {"connection refused", [&] { OpenReader(&h, PORT_TCPIP, closed.Address().c_str()); }},
        {"READER_LOOPBACK_ONLY", [&] { OpenReader(&h, PORT_TCPIP, "192.168.0.1"); }},
        {"no such device", [&] { setenv("READER_COM3", (dir / "none").c_str(), 1), OpenReader(&h, PORT_SERIAL, "COM3"); }},
        {"device busy", [&] { OpenKept(sim, Via::kPty, kept), Open(sim, Via::kPty, h); }},
    };
    if (geteuid() != 0)  // root opens anything
        cases.push_back({"permission denied on the device",
                         [&] { setenv("READER_COM3", locked.c_str(), 1), OpenReader(&h, PORT_SERIAL, "COM3"); }});
    for (const auto &c : cases) {
        const std::string err = Traced(c.call);
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.reason << "\n" << err;
    }
    unsetenv("READER_COM3");
}

TEST_F(Trace, NamesTheReasonOfEachExchangeFailure) {
    struct Case {
        std::vector<std::string> args;
        const char *reason;
    };
    const Case cases[] = {
        {{"--fault", "stall"}, "no reply within the time-out"},
        {{"--fault", "badcrc"}, "bad CRC"},
        {{"--fault", "station"}, "reply from another station"},
        {{"--fault", "oversize"}, "reply too large"},
        {{"--fault", "hugelength"}, "reply too large"},
        {{"--fault", "truncate"}, "cut short"},
        {{"--fault", "close"}, "closed the connection"},
    };
    SelectStation(1);
    for (const auto &c : cases) {
        test::SimProcess sim(c.args);
        ReaderHandle h = 0;
        ASSERT_EQ(Open(sim, Via::kTcp, h), READER_OK);
        VersionRecord v{};
        const std::string err = Traced([&] { GetFirmwareVersion(h, &v); });
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.args[1] << ": " << err;
        CloseReader(h);
    }
}

TEST_F(Trace, WritesOneLinePerExchange) {
    test::SimProcess sim;
    ReaderHandle h = 0;
    ASSERT_EQ(OpenKept(sim, Via::kTcp, h), READER_OK);
    const std::string err = Traced([&] {
        StopRFwork(h);
        StopRFwork(h);
        VersionRecord v{};
        GetFirmwareVersion(h, &v);
    });
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
    EXPECT_NE(err.find("link test"), std::string::npos) << err;
    EXPECT_NE(err.find("firmware version"), std::string::npos) << err;
    const std::string closed = Traced([&] { StopRFwork(0); });
    EXPECT_NE(closed.find("no open link"), std::string::npos) << closed;
    unsetenv("READER_TRACE");
    EXPECT_EQ(Traced([&] { StopRFwork(h); }), "");
}

}  // namespace
}  // namespace linktest
