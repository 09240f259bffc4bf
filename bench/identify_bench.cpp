// Identification speed: the real library against reader-sim --tags 100 over TCP loopback, the
// bytes a 100-record reply costs on the wire, and each side's own handling cost in process.
// Leaves out the console: no window, tag list, log line or paint (console_bench has those).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include <benchmark/benchmark.h>

#include "Payloads.h"
#include "Protocol.h"
#include "Reader.h"
#include "ReaderModel.h"
#include "SimProcess.h"

namespace {

test::SimProcess &HundredTags() {
    static test::SimProcess sim({"--tags", "100", "--seed", "1"});
    return sim;
}

// Forwards one TCP connection on loopback to the simulator and counts the bytes each way.
class CountingProxy {
public:
    explicit CountingProxy(uint16_t target) : target_(target) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = Loopback(0);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(listen_, 1) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &len) != 0 || ::pipe(stop_) != 0)
            throw std::runtime_error("proxy cannot listen");
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~CountingProxy() {
        (void)!::write(stop_[1], "x", 1);
        thread_.join();
        for (int fd : {listen_, stop_[0], stop_[1]}) ::close(fd);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    uint64_t Down() const { return down_; }  // reader to library
    uint64_t Up() const { return up_; }      // library to reader

private:
    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    }
    void Run() {
        pollfd first[2] = {{stop_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
        if (::poll(first, 2, -1) <= 0 || first[0].revents) return;
        const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        const int reader = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = Loopback(target_);
        if (client < 0 || ::connect(reader, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) return;
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(reader, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        uint8_t buf[8192];
        for (;;) {
            pollfd fds[3] = {{stop_[0], POLLIN, 0}, {client, POLLIN, 0}, {reader, POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0) continue;
            if (fds[0].revents) break;
            bool closed = false;
            for (int i = 1; i <= 2; ++i) {
                if (!fds[i].revents) continue;
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n <= 0) {
                    closed = true;
                    break;
                }
                (i == 1 ? up_ : down_) += uint64_t(n);
                (void)!::send(i == 1 ? reader : client, buf, size_t(n), MSG_NOSIGNAL);
            }
            if (closed) break;
        }
        ::close(client);
        ::close(reader);
    }

    uint16_t target_;
    int listen_ = -1;
    int stop_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::atomic<uint64_t> down_{0}, up_{0};
    std::thread thread_;
};

ReaderHandle Open(const std::string &address, benchmark::State &state) {
    ReaderHandle h = 0;
    if (OpenReader(&h, PORT_TCPIP, address.c_str()) != READER_OK) state.SkipWithError("OpenReader failed");
    return h;
}

// Records per second through the whole path: library, TCP loopback, simulator.
void BM_IdentifyMultipleOverTcp(benchmark::State &state) {
    const ReaderHandle h = Open(HundredTags().Address(), state);
    TagRecord records[READER_MAX_TAGS];
    uint64_t total = 0;
    for (auto _ : state) {
        uint8_t count = 0;
        if (IdentifyMultipleTagEx(h, TAG_GEN2_EPC, &count, records) != READER_OK) {
            state.SkipWithError("identification failed");
            break;
        }
        total += count;
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(int64_t(total));
    state.counters["records_per_s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
    CloseReader(h);
}
BENCHMARK(BM_IdentifyMultipleOverTcp)->UseRealTime();

// The same calls through a counting relay: wire bytes per record, framing and status included.
void BM_IdentifyWireBytes(benchmark::State &state) {
    CountingProxy proxy(HundredTags().Port());
    const ReaderHandle h = Open(proxy.Address(), state);
    TagRecord records[READER_MAX_TAGS];
    uint8_t count = 0;
    // The link test of OpenReader went through the relay too; count only the identifications.
    IdentifyMultipleTagEx(h, TAG_GEN2_EPC, &count, records);
    const uint64_t down0 = proxy.Down(), up0 = proxy.Up();
    uint64_t total = 0, calls = 0;
    for (auto _ : state) {
        if (IdentifyMultipleTagEx(h, TAG_GEN2_EPC, &count, records) != READER_OK) {
            state.SkipWithError("identification failed");
            break;
        }
        total += count;
        ++calls;
    }
    CloseReader(h);
    if (total == 0) return;
    state.SetItemsProcessed(int64_t(total));
    state.counters["reply_bytes_per_record"] = double(proxy.Down() - down0) / double(total);
    state.counters["request_bytes_per_call"] = double(proxy.Up() - up0) / double(calls);
    state.counters["records_per_call"] = double(total) / double(calls);
}
BENCHMARK(BM_IdentifyWireBytes)->UseRealTime();

// The simulator's side alone: one 100-record reply built in process.
void BM_ModelAnswersHundredRecords(benchmark::State &state) {
    sim::Options o;
    o.tags = 100;
    sim::ReaderModel model(o);
    const uint8_t request[1] = {TAG_GEN2_EPC};
    for (auto _ : state) {
        sim::Reply r = model.Handle(proto::kCmdIdentifyMultiple, request);
        benchmark::DoNotOptimize(r.data.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}
BENCHMARK(BM_ModelAnswersHundredRecords);

// The library's side alone: checking and copying one 100-record reply.
void BM_DecodeHundredRecords(benchmark::State &state) {
    sim::Options o;
    o.tags = 100;
    sim::ReaderModel model(o);
    const uint8_t request[1] = {TAG_GEN2_EPC};
    const sim::Reply reply = model.Handle(proto::kCmdIdentifyMultiple, request);
    TagRecord records[READER_MAX_TAGS];
    for (auto _ : state) {
        uint8_t count = 0;
        benchmark::DoNotOptimize(payload::DecodeTagRecords(reply.data, &count, records));
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}
BENCHMARK(BM_DecodeHundredRecords);

}  // namespace

BENCHMARK_MAIN();
