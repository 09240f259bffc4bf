// One link round trip (StopRFwork) through the real library to reader-sim, over TCP loopback and over
// a pseudo-terminal, next to raw ping-pongs of the same sizes on the same machine: between two threads
// of this process (RawTcp, RawPty) and from a plain socket or pty to reader-sim (RawSim*). Each benchmark
// reports the median round trip in microseconds; LinkVsRawTcp and LinkVsRawPty run library and raw round
// trips interleaved and report both medians and their ratio. Leaves out every command with a
// payload and both programs: it is the bare cost of one exchange.
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "Loopback.h"
#include "Protocol.h"
#include "Reader.h"
#include "SimProcess.h"

namespace {

// Sizes of a link test on the wire: the request has no payload, the reply one status byte.
constexpr size_t kRequestBytes = proto::kOverhead;
constexpr size_t kReplyBytes = proto::kOverhead + 1;

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

double Us(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

bool ReadFull(int fd, uint8_t *buf, size_t n) {
    while (n > 0) {
        const ssize_t r = read(fd, buf, n);
        if (r <= 0) return false;
        buf += r;
        n -= size_t(r);
    }
    return true;
}

// A peer that answers every kRequestBytes with kReplyBytes, in a thread of its own, over a TCP socket.
class RawTcpPeer {
public:
    RawTcpPeer() {
        uint16_t port = 0;
        const int ls = test::ListenOnLoopback(port);
        client_ = test::ConnectToLoopback(port);
        const int server = accept(ls, nullptr, nullptr);
        close(ls);
        test::SetNoDelay(server);
        echo_ = std::thread([server] {
            uint8_t in[kRequestBytes], out[kReplyBytes] = {};
            while (ReadFull(server, in, sizeof in))
                if (send(server, out, sizeof out, MSG_NOSIGNAL) != ssize_t(sizeof out)) break;
            close(server);
        });
    }
    ~RawTcpPeer() {
        shutdown(client_, SHUT_RDWR);
        echo_.join();
        close(client_);
    }
    bool RoundTrip() {
        uint8_t out[kRequestBytes] = {0xA5}, in[kReplyBytes];
        return send(client_, out, sizeof out, MSG_NOSIGNAL) == ssize_t(sizeof out) && ReadFull(client_, in, sizeof in);
    }

private:
    int client_ = -1;
    std::thread echo_;
};

// The same over a pseudo-terminal: the thread answers on the master, the caller talks on the slave.
class RawPtyPeer {
public:
    RawPtyPeer() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("pty");
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        termios t;
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
        echo_ = std::thread([this] {
            uint8_t in[kRequestBytes], out[kReplyBytes] = {};
            while (ReadFull(master_, in, sizeof in) && in[0] != 0xFF)
                if (write(master_, out, sizeof out) != ssize_t(sizeof out)) break;
        });
    }
    ~RawPtyPeer() {
        uint8_t quit[kRequestBytes] = {0xFF};
        [[maybe_unused]] ssize_t n = write(slave_, quit, sizeof quit);
        echo_.join();
        close(slave_);
        close(master_);
    }
    bool RoundTrip() {
        uint8_t out[kRequestBytes] = {0xA5}, in[kReplyBytes];
        return write(slave_, out, sizeof out) == ssize_t(sizeof out) && ReadFull(slave_, in, sizeof in);
    }

private:
    int master_ = -1, slave_ = -1;
    std::thread echo_;
};

// A raw client of a reader-sim of its own: a ready-made link test frame written on a plain socket (or a
// raw pty), the 8-byte reply read back. The same peer as the library's, without the library.
class RawSimClient {
public:
    explicit RawSimClient(bool pty) : sim_(pty ? std::vector<std::string>{"--pty", dir_ / "com1"} : std::vector<std::string>{}) {
        if (proto::EncodeInto(proto::kAnyStation, 0, proto::kCmdLinkTest, {}, request_) != kRequestBytes)
            throw std::runtime_error("link test frame");
        if (pty) {
            fd_ = open(sim_.PtyPath().c_str(), O_RDWR | O_NOCTTY);
            termios t;
            tcgetattr(fd_, &t);
            cfmakeraw(&t);
            tcsetattr(fd_, TCSANOW, &t);
        } else {
            fd_ = test::ConnectToLoopback(sim_.Port());
        }
        if (fd_ < 0) throw std::runtime_error("raw client cannot open the simulated reader");
    }
    ~RawSimClient() { close(fd_); }
    bool RoundTrip() {
        uint8_t in[kReplyBytes];
        return write(fd_, request_, kRequestBytes) == ssize_t(kRequestBytes) && ReadFull(fd_, in, sizeof in) &&
               in[proto::kHeaderSize - 1] == (proto::kCmdLinkTest | proto::kReplyFlag);
    }

private:
    test::TempDir dir_;
    test::SimProcess sim_;
    int fd_ = -1;
    uint8_t request_[kRequestBytes];
};

// The library linked to a reader-sim of its own, over TCP or its pty.
class LibraryLink {
public:
    explicit LibraryLink(bool pty) : sim_(pty ? std::vector<std::string>{"--pty", dir_ / "com1"} : std::vector<std::string>{}) {
        setenv("READER_LOOPBACK_ONLY", "1", 1);
        ReaderStatus s;
        if (pty) {
            setenv("READER_COM1", sim_.PtyPath().c_str(), 1);
            s = OpenReader(&handle_, PORT_SERIAL, "COM1");
        } else {
            s = OpenReader(&handle_, PORT_TCPIP, sim_.Address().c_str());
        }
        if (s != READER_OK) throw std::runtime_error("cannot open the simulated reader");
    }
    ~LibraryLink() { CloseReader(handle_); }
    bool RoundTrip() { return StopRFwork(handle_) == READER_OK; }

private:
    test::TempDir dir_;
    test::SimProcess sim_;
    ReaderHandle handle_ = 0;
};

template <class Peer> void Run(benchmark::State &state, Peer &peer) {
    std::vector<double> samples;
    samples.reserve(1 << 16);
    for (int i = 0; i < 200; ++i) peer.RoundTrip();  // warm up
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool ok = peer.RoundTrip();
        const auto t1 = Clock::now();
        if (!ok) {
            state.SkipWithError("round trip failed");
            break;
        }
        state.SetIterationTime(Us(t0, t1) / 1e6);
        samples.push_back(Us(t0, t1));
    }
    state.counters["median_us"] = Median(samples);
}

// Round trips over a `Peer` made from `args`, measured by Run.
template <class Peer, auto... args> void RoundTrips(benchmark::State &state) {
    Peer peer(args...);
    Run(state, peer);
}

// Raw and library round trips to the simulated reader interleaved, so that a change in machine load (or
// CPU clock) hits both alike; the ratio is what the library adds.
template <bool kPty> void LinkVsRaw(benchmark::State &state) {
    RawSimClient raw(kPty);
    LibraryLink lib(kPty);
    std::vector<double> rawUs, libUs;
    for (int i = 0; i < 200; ++i) raw.RoundTrip(), lib.RoundTrip();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool a = raw.RoundTrip();
        const auto t1 = Clock::now();
        const bool b = lib.RoundTrip();
        const auto t2 = Clock::now();
        if (!a || !b) {
            state.SkipWithError("round trip failed");
            break;
        }
        rawUs.push_back(Us(t0, t1));
        libUs.push_back(Us(t1, t2));
        state.SetIterationTime(Us(t0, t2) / 1e6);
    }
    const double r = Median(rawUs), l = Median(libUs);
    state.counters["raw_median_us"] = r;
    state.counters["library_median_us"] = l;
    state.counters["ratio"] = r > 0 ? l / r : 0;
}

void LinkVsRawTcp(benchmark::State &state) { LinkVsRaw<false>(state); }
void LinkVsRawPty(benchmark::State &state) { LinkVsRaw<true>(state); }

double ThreadCpuMs() {
    rusage u;
    getrusage(RUSAGE_THREAD, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// What a reader answering with an endless flood of garbage costs the calling thread: the CPU time of
// one call that fails at the default time-out, next to its wall time.
void GarbageFloodTcp(benchmark::State &state) {
    unsetenv("READER_TIMEOUT_MS");
    test::SimProcess sim({"--fault", "garbage"});
    ReaderHandle h = 0;
    if (OpenReader(&h, PORT_TCPIP, sim.Address().c_str()) != READER_OK) {
        state.SkipWithError("open failed");
        return;
    }
    std::vector<double> cpu, wall;
    for (auto _ : state) {
        // After a time-out the link waits only briefly: a fresh handle gives each call the whole time-out.
        CloseReader(h);
        OpenReader(&h, PORT_TCPIP, sim.Address().c_str());
        VersionRecord v;
        const auto t0 = Clock::now();
        const double c0 = ThreadCpuMs();
        benchmark::DoNotOptimize(GetFirmwareVersion(h, &v));
        cpu.push_back(ThreadCpuMs() - c0);
        wall.push_back(Us(t0, Clock::now()) / 1e3);
        state.SetIterationTime(wall.back() / 1e3);
    }
    CloseReader(h);
    state.counters["cpu_ms"] = Median(cpu);
    state.counters["wall_ms"] = Median(wall);
}

BENCHMARK(RoundTrips<RawTcpPeer>)->Name("RawTcp")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RoundTrips<RawSimClient, false>)->Name("RawSimTcp")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RoundTrips<LibraryLink, false>)->Name("LibraryTcp")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RoundTrips<RawPtyPeer>)->Name("RawPty")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RoundTrips<RawSimClient, true>)->Name("RawSimPty")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RoundTrips<LibraryLink, true>)->Name("LibraryPty")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(LinkVsRawTcp)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(LinkVsRawPty)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(GarbageFloodTcp)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

// Ping-pongs between processes on different CPUs swing between about 10 and 80 microseconds with the
// CPUs' idle states and placement, which hides what the library costs. Unless LINK_BENCH_SPREAD is set,
// the benchmark and the simulators it starts (they inherit it) share the CPU it starts on.
int main(int argc, char **argv) {
    if (!std::getenv("LINK_BENCH_SPREAD")) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
