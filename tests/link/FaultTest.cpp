// A reader that misbehaves (reader-sim --fault) gives a failure in bounded time, never a hang or a crash;
// READER_TRACE names the reason.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <thread>
#include <functional>
#include <fstream>

#include "LinkHarness.h"
#include "Loopback.h"
#include "Protocol.h"

namespace linktest {
namespace {

constexpr int kTimeoutMs = 300;
// Margin for a loaded machine; the library itself adds no more than a poll wake-up.
constexpr int kSlackMs = 1000;
// The time-out of the calls that must fail at once: far above the margin, so that a call that
// waited for it cannot pass for one that failed at once.
constexpr int kLongTimeoutMs = 8000;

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
    const int timeoutMs = c.when == When::kAtOnce ? kLongTimeoutMs : kTimeoutMs;
    setenv("READER_TIMEOUT_MS", std::to_string(timeoutMs).c_str(), 1);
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
            EXPECT_LE(ms, timeoutMs + kSlackMs);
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

// Replies that come in pieces or behind bytes that look like the start of a frame are still read.
class Recovers : public LinkEnv, public ::testing::WithParamInterface<std::tuple<const char *, Via>> {};

TEST_P(Recovers, TheReplyIsRead) {
    const auto &[fault, via] = GetParam();
    setenv("READER_TIMEOUT_MS", "1000", 1);
    test::TempDir dir;
    test::SimProcess sim(SimArgs(via, dir, {"--fault", fault}));
    ReaderHandle h = 0;
    ASSERT_EQ(OpenKept(sim, via, h), READER_OK);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(StopRFwork(h), READER_OK);
        VersionRecord v{};
        EXPECT_EQ(GetFirmwareVersion(h, &v), READER_OK);
        EXPECT_EQ(v.bytes[0], 2);
        EXPECT_EQ(v.bytes[3], 3);
        uint8_t value = 0;
        EXPECT_EQ(GetParameter(h, 129, 1, &value), READER_OK);
        EXPECT_EQ(value, 10);
    }
}

// bytewise: one byte at a time; stray: a lone start byte before each reply; partial: a header with
// a plausible length broken off before it; flood: each reply inside some 6 KB of broken candidates.
INSTANTIATE_TEST_SUITE_P(Kinds, Recovers,
                         ::testing::Combine(::testing::Values("bytewise", "stray", "partial", "flood"),
                                            ::testing::Values(Via::kTcp, Via::kPty)),
                         [](const auto &p) {
                             std::string name = std::get<0>(p.param);
                             name[0] = char(std::toupper(name[0]));
                             return name + ViaName(std::get<1>(p.param));
                         });

// A reply to an earlier GetParameter that comes after its time-out is never taken for the answer
// to the next one: the library fails that call too, and writes nothing, rather than hand over the
// value of another address.
TEST_P(Misbehaving, ALateReplyToTheSameCommandIsNotTakenForTheNext) {
    setenv("READER_TIMEOUT_MS", std::to_string(kTimeoutMs).c_str(), 1);
    for (const int pauseMs : {0, 250}) {
        SCOPED_TRACE(pauseMs);
        test::TempDir dir;
        test::SimProcess sim(SimArgs(GetParam(), dir, {"--fault", "late", "--fault-command", "32", "--fault-delay-ms", "450"}));
        ReaderHandle h = 0;
        ASSERT_EQ(OpenKept(sim, GetParam(), h), READER_OK);
        uint8_t first = 0xEE, second = 0xEE;
        EXPECT_EQ(GetParameter(h, 129, 1, &first), READER_ERR_TIMEOUT);
        // With no pause the late reply comes during the next exchange, with one before it.
        usleep(pauseMs * 1000);
        EXPECT_EQ(GetParameter(h, 130, 1, &second), READER_ERR_TIMEOUT);
        EXPECT_EQ(first, 0xEE);
        EXPECT_EQ(second, 0xEE);
        usleep(600 * 1000);  // both late replies are out
        EXPECT_EQ(StopRFwork(h), READER_OK);
    }
}

// After a time-out a link waits only a short time for each reply until the reader answers again;
// one good reply gives the next request the whole time-out again.
TEST_P(Misbehaving, AfterATimeOutTheLinkFailsFastUntilTheReaderAnswers) {
    constexpr int kLongMs = 700;
    setenv("READER_TIMEOUT_MS", std::to_string(kLongMs).c_str(), 1);
    test::TempDir dir;
    test::SimProcess sim(SimArgs(GetParam(), dir, {"--fault", "stall", "--fault-command", "32"}));
    ReaderHandle h = 0;
    ASSERT_EQ(OpenKept(sim, GetParam(), h), READER_OK);
    uint8_t value = 0;
    auto timed = [&](auto call) {
        Stopwatch w;
        const ReaderStatus s = call();
        return std::make_pair(s, w.Ms());
    };
    const auto first = timed([&] { return GetParameter(h, 129, 1, &value); });
    EXPECT_EQ(first.first, READER_ERR_TIMEOUT);
    EXPECT_GE(first.second, kLongMs);
    for (int i = 0; i < 3; ++i) {
        const auto again = timed([&] { return GetParameter(h, 130 + i, 1, &value); });
        EXPECT_EQ(again.first, READER_ERR_TIMEOUT);
        EXPECT_LT(again.second, kLongMs / 2) << "a stalled reader is given up on quickly";
    }
    EXPECT_EQ(StopRFwork(h), READER_OK);
    const auto restored = timed([&] { return GetParameter(h, 129, 1, &value); });
    EXPECT_EQ(restored.first, READER_ERR_TIMEOUT);
    EXPECT_GE(restored.second, kLongMs) << "one answer brings back the whole time-out";
}

// SetBaudRate keeps its rate apart from the parameter memory: address 131 is the operator's
// RS-485 rate, and the reset sequence (SetBaudRate 0, ResetReader) must leave it as set.
TEST_P(Misbehaving, SetBaudRateLeavesParameter131Alone) {
    test::TempDir dir;
    test::SimProcess sim(SimArgs(GetParam(), dir, {"--state", dir / "state.bin"}));
    ReaderHandle h = 0;
    ASSERT_EQ(Open(sim, GetParam(), h), READER_OK);
    const uint8_t rs485 = 4;  // 115200 bps
    ASSERT_EQ(SetParameter(h, 131, 1, &rs485), READER_OK);
    EXPECT_EQ(SetBaudRate(h, 0), READER_OK);
    uint8_t value = 0;
    ASSERT_EQ(GetParameter(h, 131, 1, &value), READER_OK);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(ResetReader(h), READER_OK);
    CloseReader(h);
    sim.Restart();
    ASSERT_EQ(OpenKept(sim, GetParam(), h), READER_OK);
    value = 0;
    ASSERT_EQ(GetParameter(h, 131, 1, &value), READER_OK);
    EXPECT_EQ(value, 4);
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
    // The firmware reply comes early in the next exchange (which waits only the short time after a
    // time-out), and the next request is answered right behind it.
    test::SimProcess sim(SimArgs(GetParam(), dir, {"--fault", "late", "--fault-command", "2", "--fault-delay-ms", "600"}));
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

class Threads : public LinkEnv {};

// Two threads share one handle, each reading its own address, while a third closes the handle:
// every call either gets its own value or fails once the handle is closed, and none reads a buffer
// that the close frees.
TEST_F(Threads, TwoThreadsOnOneHandleAndACloseTakeTurns) {
    test::SimProcess sim;
    ReaderHandle h = 0;
    ASSERT_EQ(Open(sim, Via::kTcp, h), READER_OK);
    constexpr int kBeforeClose = 1000;  // calls each thread makes before the close
    constexpr int kMaxCalls = 20000;
    struct Tally {
        std::atomic<int> calls{0};
        int ok = 0, closed = 0, wrong = 0, other = 0, okAfterClose = 0;
    };
    auto worker = [&](uint32_t address, std::vector<uint8_t> want, Tally &t) {
        std::vector<uint8_t> got(want.size());
        // Until the close has shown a few times.
        while (t.closed < 5 && t.calls.load() < kMaxCalls) {
            std::fill(got.begin(), got.end(), 0xEE);
            const ReaderStatus s = GetParameter(h, address, uint8_t(want.size()), got.data());
            if (s == READER_OK && t.closed) ++t.okAfterClose;
            if (s == READER_OK) ++(got == want ? t.ok : t.wrong);
            else if (s == READER_ERR_HANDLE) ++t.closed;
            else ++t.other;
            t.calls.fetch_add(1);
        }
    };
    Tally a, b;
    std::thread first(worker, 129, std::vector<uint8_t>{10}, std::ref(a));           // timer interval
    std::thread second(worker, 24, std::vector<uint8_t>{0x0F, 0xA1}, std::ref(b));  // TCP port 4001
    std::thread closer([&] {
        while (a.calls.load() < kBeforeClose || b.calls.load() < kBeforeClose) std::this_thread::yield();
        EXPECT_EQ(CloseReader(h), READER_OK);
    });
    first.join();
    second.join();
    closer.join();
    for (const Tally *t : {&a, &b}) {
        EXPECT_EQ(t->wrong, 0) << "a value of the other thread's address";
        EXPECT_EQ(t->other, 0);
        EXPECT_GE(t->ok, kBeforeClose);
        EXPECT_EQ(t->closed, 5) << "the close reached both threads";
        EXPECT_EQ(t->okAfterClose, 0);
    }
    EXPECT_EQ(StopRFwork(h), READER_ERR_HANDLE);
}

// A serial line of a given rate between the library and a reader: a pseudo-terminal for the
// library, relayed to the simulated reader's TCP port, the reader's bytes paced at `bps`.
class SlowLine {
public:
    SlowLine(uint16_t port, int bps) : bps_(bps) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("pty");
        path_ = ptsname(master_);
        // Held open so that the master never sees a hang-up while the library has it closed.
        slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t;
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
        sock_ = test::ConnectToLoopback(port, test::Nagle::kOn);
        if (pipe(stop_) != 0) throw std::runtime_error("pipe");
        thread_ = std::thread([this] { Run(); });
    }
    ~SlowLine() {
        (void)!write(stop_[1], "x", 1);
        thread_.join();
        for (int fd : {master_, slave_, sock_, stop_[0], stop_[1]}) close(fd);
    }
    const std::string &Path() const { return path_; }

private:
    void Run() {
        using Clock = std::chrono::steady_clock;
        std::vector<uint8_t> queue;
        Clock::time_point next = Clock::now();
        const auto byteTime = std::chrono::nanoseconds(10'000'000'000LL / bps_);
        for (;;) {
            int wait = -1;
            if (!queue.empty()) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
                wait = int(std::max<long long>(1, left));
            }
            pollfd fds[3] = {{stop_[0], POLLIN, 0}, {master_, POLLIN, 0}, {sock_, POLLIN, 0}};
            poll(fds, 3, wait);
            if (fds[0].revents) return;
            uint8_t buf[4096];
            if (fds[1].revents & POLLIN) {
                const ssize_t n = read(master_, buf, sizeof buf);
                if (n > 0) (void)!send(sock_, buf, size_t(n), MSG_NOSIGNAL);
            }
            if (fds[2].revents & POLLIN) {
                const ssize_t n = read(sock_, buf, sizeof buf);
                if (n <= 0) return;
                if (queue.empty()) next = std::max(next, Clock::now());
                queue.insert(queue.end(), buf, buf + n);
            }
            // The bytes whose time on the line has come.
            size_t due = 0;
            for (const auto now = Clock::now(); due < queue.size() && next <= now; ++due) next += byteTime;
            if (due) {
                (void)!write(master_, queue.data(), due);
                queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(due));
            }
        }
    }

    int bps_;
    int master_ = -1, slave_ = -1, sock_ = -1;
    int stop_[2] = {-1, -1};
    std::string path_;
    std::thread thread_;
};

struct LineCase {
    const char *name;
    std::vector<std::string> args;
    int lineBps;  // what the line really carries; the library is told 57600
    ReaderStatus want;
};

void PrintTo(const LineCase &c, std::ostream *os) { *os << c.name; }

constexpr int kLineBps = 57600;
constexpr int kLineTimeoutMs = 100;
// Less than the general margin, so that a call that got the line's allowance cannot pass for one
// that got none.
constexpr int kLineSlackMs = 300;

// A hundred 12-byte EPCs make a reply of about 1.5 KB, 260 ms on the line: longer than the
// time-out, and it still arrives, as does a reply as long as a frame can be; a silent reader
// fails at the time-out, and one slower than its line at the line's allowance.
const LineCase kLines[] = {
    {"LongReply", {"--tags", "100"}, kLineBps, READER_OK},
    {"LargestFrame", {"--fault", "oversize", "--fault-command", "17"}, kLineBps, READER_ERR_TOO_LARGE},
    {"Silent", {"--fault", "stall"}, kLineBps, READER_ERR_TIMEOUT},
    {"SlowerThanTheLine", {"--tags", "100"}, kLineBps / 4, READER_ERR_TIMEOUT},
};

class SerialLine : public LinkEnv, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SerialLine, TheTimeOutAllowsForTheLine) {
    const LineCase &c = GetParam();
    setenv("READER_TIMEOUT_MS", std::to_string(kLineTimeoutMs).c_str(), 1);
    setenv("READER_BAUD", std::to_string(kLineBps).c_str(), 1);
    test::SimProcess sim(c.args);
    SlowLine line(sim.Port(), c.lineBps);
    setenv("READER_COM1", line.Path().c_str(), 1);
    ReaderHandle h = 0;
    ASSERT_EQ(OpenReader(&h, PORT_SERIAL, "COM1"), READER_OK);
    opened_.push_back(h);
    uint8_t count = 0xEE;
    std::vector<TagRecord> records(READER_MAX_TAGS);
    Stopwatch w;
    EXPECT_EQ(IdentifyMultipleTagEx(h, TAG_GEN2_EPC, &count, records.data()), c.want);
    const long long ms = w.Ms();
    // The largest frame at the line's rate, on top of the time-out.
    const long long allowance = kLineTimeoutMs + (proto::kMaxFrame + 64) * 10 * 1000 / kLineBps;
    if (c.want == READER_OK) {
        EXPECT_EQ(count, 100);
        EXPECT_GT(ms, kLineTimeoutMs) << "the reply took longer than the time-out on the line";
    } else {
        EXPECT_EQ(count, 0xEE);
    }
    if (c.want == READER_ERR_TIMEOUT && c.lineBps == kLineBps) {
        EXPECT_GE(ms, kLineTimeoutMs);
        EXPECT_LE(ms, kLineTimeoutMs + kLineSlackMs) << "nothing came: no allowance";
    }
    EXPECT_LE(ms, allowance + kSlackMs);
}

INSTANTIATE_TEST_SUITE_P(Rates, SerialLine, ::testing::ValuesIn(kLines), [](const auto &p) { return p.param.name; });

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
