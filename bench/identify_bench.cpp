// Identification speed: the real library against reader-sim --tags 100 over TCP loopback, the
// bytes a 100-record reply costs on the wire, and each side's own handling cost in process.
// Leaves out the console: no window, tag list, log line or paint (console_bench has those).
#include <benchmark/benchmark.h>

#include "CountingRelay.h"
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
    test::CountingRelay relay(HundredTags().Port());
    const ReaderHandle h = Open(relay.Address(), state);
    TagRecord records[READER_MAX_TAGS];
    uint8_t count = 0;
    // The link test of OpenReader went through the relay too; count only the identifications.
    IdentifyMultipleTagEx(h, TAG_GEN2_EPC, &count, records);
    const uint64_t down0 = relay.Received(), up0 = relay.Sent();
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
    state.counters["reply_bytes_per_record"] = double(relay.Received() - down0) / double(total);
    state.counters["request_bytes_per_call"] = double(relay.Sent() - up0) / double(calls);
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
