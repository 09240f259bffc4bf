// Handles against one another, over TCP to reader-sim and to a reader that never answers: two
// threads paging one handle share its upload without a record skipped or repeated, a stalled
// reader holds up only its own handle, and a close frees all a handle kept.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "LinkTable.h"
#include "Protocol.h"
#include "Reader.h"
#include "ScriptedReader.h"
#include "SimProcess.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kListSize = READER_MAX_IDM_RECORDS;

// Record i of the list carries i in ID bytes 4..7.
TagRecord Rec(uint32_t i) {
    TagRecord r{};
    r.type = TAG_GEN2_EPC;
    r.id[0] = 0xE2;
    r.id[4] = uint8_t(i >> 24);
    r.id[5] = uint8_t(i >> 16);
    r.id[6] = uint8_t(i >> 8);
    r.id[7] = uint8_t(i);
    return r;
}

uint32_t IndexOf(const TagRecord &r) {
    return uint32_t(r.id[4]) << 24 | uint32_t(r.id[5]) << 16 | uint32_t(r.id[6]) << 8 | r.id[7];
}

class Handles : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("READER_LOOPBACK_ONLY", "1", 1);
        unsetenv("READER_TIMEOUT_MS");
        SelectStation(STATION_ANY);
    }
    void TearDown() override { unsetenv("READER_TIMEOUT_MS"); }

    static ReaderHandle Open(const std::string &address) {
        ReaderHandle h = 0;
        EXPECT_EQ(OpenReader(&h, PORT_TCPIP, address.c_str()), READER_OK);
        return h;
    }
    static void Load(ReaderHandle h, uint32_t n) {
        std::vector<TagRecord> list;
        for (uint32_t i = 0; i < n; ++i) list.push_back(Rec(i));
        ASSERT_EQ(SetIdmData(h, 1, 12, n, list.data()), READER_OK);
    }
};

// Both threads go on with the upload the handle has open (more = 2), each call spanning two pages.
// Together the calls must deliver every record once: a call that saw the cursor another call was
// still moving would deliver records twice and leave others out.
TEST_F(Handles, TwoThreadsPagingOneHandleShareItsUploadWithoutGapsOrRepeats) {
    test::SimProcess sim;
    const ReaderHandle h = Open(sim.Address());
    Load(h, kListSize);
    for (int round = 0; round < 10; ++round) {
        std::vector<TagRecord> first(1);
        uint8_t more = 1;
        uint32_t count = 1;
        ASSERT_EQ(GetIdmData(h, &more, &count, first.data()), READER_OK);
        ASSERT_EQ(count, 1u);
        ASSERT_EQ(more, 2);
        ASSERT_EQ(IndexOf(first[0]), 0u);

        struct Slice {
            uint32_t from, n;
        };
        std::mutex lock;
        std::vector<Slice> slices;
        std::atomic<int> failures{0}, broken{0}, ready{0};
        auto worker = [&] {
            std::vector<TagRecord> buf(kListSize);
            // Both threads start together, so that their calls overlap.
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
            for (int call = 0; call < 200; ++call) {
                uint8_t m = 2;
                uint32_t n = 100;  // 78 records a page: two pages a call
                if (GetIdmData(h, &m, &n, buf.data()) != READER_OK) {
                    ++failures;
                    return;
                }
                if (n == 0) return;
                const uint32_t from = IndexOf(buf[0]);
                // The other thread ended the upload: this call began a new one.
                if (from == 0) return;
                for (uint32_t i = 1; i < n; ++i)
                    if (IndexOf(buf[i]) != from + i) ++broken;
                {
                    std::lock_guard<std::mutex> g(lock);
                    slices.push_back({from, n});
                }
                if (m == 0) return;
            }
        };
        std::thread a(worker), b(worker);
        a.join();
        b.join();
        EXPECT_EQ(failures.load(), 0);
        EXPECT_EQ(broken.load(), 0) << "a call's records are consecutive";
        std::sort(slices.begin(), slices.end(), [](const Slice &x, const Slice &y) { return x.from < y.from; });
        uint32_t next = 1;
        for (const Slice &s : slices) {
            EXPECT_EQ(s.from, next) << "round " << round << ": records " << (s.from < next ? "repeated" : "skipped");
            next = std::max(next, s.from + s.n);
        }
        EXPECT_EQ(next, kListSize) << "round " << round;
    }
    EXPECT_EQ(CloseReader(h), READER_OK);
}

// Handle a has a reader that never answers; calls on handle b, to another reader, go on meanwhile.
// CloseReader(a) still waits for the call on a, and returns once that call has ended.
TEST_F(Handles, AStalledReaderHoldsUpOnlyItsOwnHandle) {
    // Long enough that only the reader going away ends the call on a.
    setenv("READER_TIMEOUT_MS", "60000", 1);
    auto stalled = std::make_unique<test::ScriptedReader>();
    stalled->Answer(proto::kCmdLinkTest, {});   // never answered
    test::SimProcess healthy;
    const ReaderHandle a = Open(stalled->Address());
    const ReaderHandle b = Open(healthy.Address());

    std::atomic<int> order{0};
    std::atomic<int> aEnded{0}, closeEnded{0};
    ReaderStatus aStatus = READER_OK;
    std::thread caller([&] {
        aStatus = StopRFwork(a);
        aEnded = ++order;
    });
    // The call on a is under way once its request has reached the reader.
    const auto asked = [&] {
        const auto sent = stalled->Commands();
        return std::count(sent.begin(), sent.end(), proto::kCmdLinkTest) > 0;
    };
    for (auto give_up = std::chrono::steady_clock::now() + 30s; !asked();) {
        ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the call on a never reached its reader";
        std::this_thread::sleep_for(1ms);
    }

    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(StopRFwork(b), READER_OK);
        VersionRecord v{};
        ASSERT_EQ(GetFirmwareVersion(b, &v), READER_OK);
        uint8_t interval = 0;
        ASSERT_EQ(GetParameter(b, 129, 1, &interval), READER_OK);
        EXPECT_EQ(interval, 10);
    }
    const ReaderHandle c = Open(stalled->Address());  // opening and closing do not wait either
    EXPECT_EQ(CloseReader(c), READER_OK);
    EXPECT_EQ(CloseReader(b), READER_OK);
    EXPECT_EQ(aEnded.load(), 0) << "the calls on b waited for the stalled reader on a";

    ReaderStatus closeStatus = READER_ERR_HANDLE;
    std::thread closer([&] {
        closeStatus = CloseReader(a);
        closeEnded = ++order;
    });
    // Ample time for a close that does not wait to return; one that started later still ends after
    // the call on a, as checked below.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(closeEnded.load(), 0) << "CloseReader did not wait for the call on its handle";
    stalled.reset();  // the reader goes away: the call on a fails, then the close goes through
    caller.join();
    closer.join();
    EXPECT_EQ(aStatus, READER_ERR_IO);
    EXPECT_EQ(closeStatus, READER_OK);
    EXPECT_LT(aEnded.load(), closeEnded.load());
    EXPECT_EQ(StopRFwork(a), READER_ERR_HANDLE);
}

// A handle closed in the middle of an upload leaves nothing behind, its cursor included.
TEST_F(Handles, CloseFreesAllAHandleKept) {
    test::SimProcess sim;
    const size_t before = rdr::LiveHandles();
    for (int cycle = 0; cycle < 20; ++cycle) {
        const ReaderHandle h = Open(sim.Address());
        if (cycle == 0) Load(h, 300);
        EXPECT_EQ(rdr::LiveHandles(), before + 1);
        std::vector<TagRecord> buf(10);
        uint8_t more = 1;
        uint32_t count = 10;
        ASSERT_EQ(GetIdmData(h, &more, &count, buf.data()), READER_OK);
        ASSERT_EQ(more, 2) << "the upload is left unfinished";
        ASSERT_EQ(CloseReader(h), READER_OK);
        EXPECT_EQ(rdr::LiveHandles(), before) << "cycle " << cycle;
        // The closed handle's upload cannot be taken up again.
        more = 2;
        count = 10;
        EXPECT_EQ(GetIdmData(h, &more, &count, buf.data()), READER_ERR_HANDLE);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(more, 0);
    }
}

}  // namespace
