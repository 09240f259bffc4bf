// The off-line store, the clock and the relays against reader-sim: preloaded and recorded
// records, reads within what was asked, the forget that follows a read, and its lost replies.
#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>

#include "CommandsHarness.h"
#include "PayloadsOffLine.h"
#include "Protocol.h"
#include "ReaderTime.h"

using cmdtest::Hex;
using cmdtest::Linked;
using cmdtest::ScriptedReader;

namespace {

TEST(OffLineCommands, OffLineModeReadsBackAsParameter87) {
    Linked r;
    for (uint8_t enable : {1, 0, 1}) {
        ASSERT_EQ(SetOLEnable(r.handle, enable), READER_OK);
        uint8_t mode = 0xEE;
        ASSERT_EQ(GetParameter(r.handle, 87, 1, &mode), READER_OK);
        EXPECT_EQ(mode, enable);
    }
    // Only on and off exist; the mode stays as it was.
    EXPECT_NE(SetOLEnable(r.handle, 2), READER_OK);
    uint8_t mode = 0;
    ASSERT_EQ(GetParameter(r.handle, 87, 1, &mode), READER_OK);
    EXPECT_EQ(mode, 1);
    EXPECT_NE(SetOLEnable(0, 1), READER_OK);
}

using test::ReaderTime;

// Seconds of a reader time on one scale, to compare times a few seconds apart.
int64_t SecondsOf(const ReaderDateTime &t) {
    std::tm tm{};
    tm.tm_year = int(t.year) - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    return int64_t(timegm(&tm));
}

std::vector<uint8_t> IdOf(const OffLineRecord &r) { return std::vector<uint8_t>(r.id, r.id + r.idLength); }

// A scenario with one tag of each kind and `stored` preloaded records, the second of which has
// month 0.
std::string Scenario(const test::TempDir &dir, int stored) {
    std::string json = R"({"tags": [{"kind": "iso6b", "uid": "E00401000000A001"},
                                    {"kind": "gen2", "epc": "300833B2DDD9014000000001"}], "offline": [)";
    for (int i = 0; i < stored; ++i) {
        char record[160];
        std::snprintf(record, sizeof record, R"(%s{"time": "2023-%02d-15 08:30:%02d", "type": %d, "id": "%02X")",
                      i ? "," : "", i == 1 ? 0 : 1 + i % 12, i % 60, i % 2 ? 6 : 4, i % 256);
        json += record;
        json += "}";
    }
    json += "]}";
    const std::string path = dir / "scenario.json";
    std::ofstream(path) << json;
    return path;
}

TEST(OffLineCommands, PreloadedRecordsComeOldestFirstAndGoOnceRead) {
    test::TempDir dir;
    Linked r({"--scenario", Scenario(dir, 3)});
    std::array<OffLineRecord, READER_MAX_OFFLINE_RECORDS> records{};
    int32_t count = 100;
    uint8_t more = 0xEE;
    ASSERT_EQ(GetOLData(r.handle, &more, &count, records.data()), READER_OK);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(more, 0);
    // As stored, the date of month 0 included.
    EXPECT_EQ(records[0].time.year, 2023u);
    EXPECT_EQ(records[0].time.month, 1);
    EXPECT_EQ(records[1].time.month, 0);
    EXPECT_EQ(records[2].time.month, 3);
    EXPECT_EQ(records[2].time.day, 15);
    EXPECT_EQ(records[2].time.hour, 8);
    EXPECT_EQ(records[2].time.minute, 30);
    EXPECT_EQ(records[2].time.second, 2);
    EXPECT_EQ(records[0].type, TAG_GEN2_EPC);
    EXPECT_EQ(records[1].type, TAG_GEN2_TID);
    EXPECT_EQ(IdOf(records[2]), std::vector<uint8_t>{2});

    count = 100;
    ASSERT_EQ(GetOLData(r.handle, &more, &count, records.data()), READER_OK);
    EXPECT_EQ(count, 0);
}

TEST(OffLineCommands, AReadTakesAtMostTheCountAndNeverMoreThan201) {
    test::TempDir dir;
    Linked r({"--scenario", Scenario(dir, 260)});
    // One record more than the call may write, to see that nothing lands there.
    std::array<OffLineRecord, READER_MAX_OFFLINE_RECORDS + 1> records;
    struct Step {
        int32_t count;
        int32_t delivered;
        uint8_t more;
        int firstId;   // low byte of the first record's ID (its place in the preload)
    } steps[] = {{0, 0, 1, -1}, {-5, 0, 1, -1}, {7, 7, 1, 0}, {500, 201, 1, 7}, {100, 52, 0, 208}, {100, 0, 0, -1}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.count);
        std::memset(records.data(), 0xA5, sizeof records);
        int32_t count = s.count;
        uint8_t more = 0xEE;
        ASSERT_EQ(GetOLData(r.handle, &more, &count, records.data()), READER_OK);
        EXPECT_EQ(count, s.delivered);
        EXPECT_EQ(more, s.more);
        if (s.firstId >= 0) {
            EXPECT_EQ(IdOf(records[0]), std::vector<uint8_t>{uint8_t(s.firstId)});
            EXPECT_EQ(IdOf(records[count - 1]), std::vector<uint8_t>{uint8_t(s.firstId + count - 1)});
        }
        EXPECT_EQ(records[count].type, 0xA5);
        EXPECT_EQ(records[READER_MAX_OFFLINE_RECORDS].type, 0xA5);
    }
    // The flag byte is optional.
    int32_t count = 1;
    EXPECT_EQ(GetOLData(r.handle, nullptr, &count, records.data()), READER_OK);
    count = 5;
    EXPECT_NE(GetOLData(r.handle, nullptr, &count, nullptr), READER_OK);
    EXPECT_EQ(count, 0);
    count = 5;
    EXPECT_NE(GetOLData(0, nullptr, &count, records.data()), READER_OK);
    EXPECT_EQ(count, 0);
}

TEST(OffLineCommands, InOffLineModeTheReaderRecordsItsFieldWithItsClock) {
    Linked r({"--scenario", SCENARIO_EXAMPLE});
    const ReaderDateTime set = ReaderTime(2024, 3, 11, 10, 20, 30);
    ASSERT_EQ(SetReaderDateTime(r.handle, &set), READER_OK);
    ASSERT_EQ(SetOLEnable(r.handle, 1), READER_OK);

    std::array<OffLineRecord, READER_MAX_OFFLINE_RECORDS> records{};
    int32_t count = 100;
    ASSERT_EQ(GetOLData(r.handle, nullptr, &count, records.data()), READER_OK);
    // Every tag of the example field once: three Gen2 EPCs and two ISO UIDs.
    ASSERT_EQ(count, 5);
    std::map<std::vector<uint8_t>, uint8_t> seen;
    for (int i = 0; i < count; ++i) {
        seen[IdOf(records[i])] = records[i].type;
        EXPECT_LE(SecondsOf(records[i].time) - SecondsOf(set), 2) << i;
        EXPECT_GE(SecondsOf(records[i].time), SecondsOf(set)) << i;
    }
    EXPECT_EQ(seen[Hex("E20034120000000000001001")], TAG_GEN2_EPC);
    EXPECT_EQ(seen[Hex("E200341200000000000010030000")], TAG_GEN2_EPC);
    EXPECT_EQ(seen[Hex("E004010000B00002")], TAG_ISO18000_6B);

    // Within the record interval (65535 s from the factory) no tag is recorded again.
    count = 100;
    ASSERT_EQ(GetOLData(r.handle, nullptr, &count, records.data()), READER_OK);
    EXPECT_EQ(count, 0);
}

TEST(OffLineCommands, ClockRunsOnFromWhatWasSetAndRefusesFieldsOutOfRange) {
    Linked r;
    const ReaderDateTime set = ReaderTime(2024, 2, 29, 23, 59, 58);
    ASSERT_EQ(SetReaderDateTime(r.handle, &set), READER_OK);
    ReaderDateTime now;
    std::memset(&now, 0x5A, sizeof now);
    ASSERT_EQ(GetReaderDateTime(r.handle, &now), READER_OK);
    EXPECT_LE(SecondsOf(now) - SecondsOf(set), 2);
    EXPECT_GE(SecondsOf(now), SecondsOf(set));
    EXPECT_EQ(now.reserved[0] | now.reserved[1] | now.reserved[2], 0);

    const ReaderDateTime bad[] = {
        ReaderTime(2024, 0, 10, 1, 1, 1),  ReaderTime(2024, 13, 10, 1, 1, 1), ReaderTime(2024, 4, 31, 1, 1, 1),
        ReaderTime(2023, 2, 29, 1, 1, 1),  ReaderTime(2024, 5, 0, 1, 1, 1),   ReaderTime(2024, 5, 1, 24, 0, 0),
        ReaderTime(2024, 5, 1, 0, 60, 0),  ReaderTime(2024, 5, 1, 0, 0, 60),  ReaderTime(0, 5, 1, 0, 0, 0),
        ReaderTime(70000, 5, 1, 0, 0, 0),
    };
    for (const ReaderDateTime &t : bad) {
        SCOPED_TRACE(testing::Message() << t.year << "-" << int(t.month) << "-" << int(t.day) << " " << int(t.hour)
                                        << ":" << int(t.minute) << ":" << int(t.second));
        EXPECT_NE(SetReaderDateTime(r.handle, &t), READER_OK);
    }
    ASSERT_EQ(GetReaderDateTime(r.handle, &now), READER_OK);
    EXPECT_LE(SecondsOf(now) - SecondsOf(set), 3);
    EXPECT_NE(SetReaderDateTime(r.handle, nullptr), READER_OK);
    EXPECT_NE(GetReaderDateTime(r.handle, nullptr), READER_OK);
}

TEST(OffLineCommands, RelaysChangeTheBitsOfTheMaskOnly) {
    Linked r;
    struct Step {
        uint8_t mask, state, after;
    } steps[] = {{0x0F, 0x05, 0x05}, {0x02, 0xFF, 0x07}, {0x05, 0x00, 0x02}, {0x0F, 0x0A, 0x0A}, {0x00, 0x0F, 0x0A}};
    for (const Step &s : steps) {
        ASSERT_EQ(SetRelayState(r.handle, s.mask, s.state), READER_OK);
        uint8_t state = 0xEE;
        ASSERT_EQ(GetRelayState(r.handle, &state), READER_OK);
        EXPECT_EQ(state, s.after) << int(s.mask) << " " << int(s.state);
    }
    // There are four relays.
    EXPECT_NE(SetRelayState(r.handle, 0x10, 0x10), READER_OK);
    uint8_t state = 0;
    ASSERT_EQ(GetRelayState(r.handle, &state), READER_OK);
    EXPECT_EQ(state, 0x0A);
    EXPECT_NE(GetRelayState(r.handle, nullptr), READER_OK);
}

// A read reply: status 0, first serial, more, the claimed count, then `count` records.
std::vector<uint8_t> Batch(uint32_t first, uint8_t more, size_t claimed, size_t count, size_t idLength) {
    std::vector<uint8_t> out{proto::kDevOk, 0, 0, 0, 0, more, uint8_t(claimed)};
    payload::PutU32(out.data() + 1, first);
    for (size_t i = 0; i < count; ++i) {
        uint8_t record[payload::kOffLineRecordHead + 64];
        const std::vector<uint8_t> id(idLength, uint8_t(i));
        const size_t n = payload::PutOffLineRecord(record, ReaderTime(2024, 1, 1, 0, 0, 0), TAG_GEN2_EPC, id.data(),
                                                   uint8_t(idLength));
        out.insert(out.end(), record, record + n);
    }
    return out;
}

TEST(OffLineCommands, ABadOrUnconfirmedReadListsNothingAndLeavesTheRecordsInTheReader) {
    ScriptedReader reader;
    ReaderHandle h = 0;
    ASSERT_EQ(OpenReader(&h, PORT_TCPIP, reader.Address().c_str()), READER_OK);
    struct Case {
        const char *what;
        std::vector<uint8_t> read;
        std::vector<uint8_t> forget;   // reply to the forget request
        bool forgetSent;
    } cases[] = {
        {"more records than asked for", Batch(1, 0, 101, 101, 12), {proto::kDevOk}, false},
        {"ID of 31 bytes", Batch(1, 0, 1, 1, 31), {proto::kDevOk}, false},
        {"count above the records sent", Batch(1, 0, 2, 1, 12), {proto::kDevOk}, false},
        {"record cut short", [] { auto r = Batch(1, 0, 1, 1, 12); r.pop_back(); return r; }(), {proto::kDevOk}, false},
        {"bytes after the last record", [] { auto r = Batch(1, 0, 1, 1, 12); r.push_back(0); return r; }(),
         {proto::kDevOk}, false},
        {"more flag that is not 0 or 1", Batch(1, 2, 1, 1, 12), {proto::kDevOk}, false},
        {"head cut short", {proto::kDevOk, 0, 0, 1}, {proto::kDevOk}, false},
        {"reader refuses the read", {proto::kDevBusy}, {proto::kDevOk}, false},
        {"reader refuses to forget", Batch(1, 0, 3, 3, 12), {proto::kDevBusy}, true},
    };
    std::array<OffLineRecord, READER_MAX_OFFLINE_RECORDS> records;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reader.Answer(proto::kCmdReadOffLine, c.read);
        reader.Answer(proto::kCmdForgetOffLine, c.forget);
        const size_t before = reader.Commands().size();
        std::memset(records.data(), 0xA5, sizeof records);
        int32_t count = 100;
        uint8_t more = 0x77;
        EXPECT_NE(GetOLData(h, &more, &count, records.data()), READER_OK);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(more, 0x77);
        for (const auto &rec : records) ASSERT_EQ(rec.type, 0xA5);
        const auto sent = reader.Commands();
        EXPECT_EQ(std::count(sent.begin() + before, sent.end(), proto::kCmdForgetOffLine), c.forgetSent ? 1 : 0);
    }
    // A good reply of 100 records of 30-byte IDs fills one frame; the library confirms it.
    reader.Answer(proto::kCmdReadOffLine, Batch(40, 1, 100, 100, 30));
    reader.Answer(proto::kCmdForgetOffLine, {proto::kDevOk});
    int32_t count = 100;
    uint8_t more = 0;
    ASSERT_EQ(GetOLData(h, &more, &count, records.data()), READER_OK);
    EXPECT_EQ(count, 100);
    EXPECT_EQ(more, 1);
    EXPECT_EQ(records[99].idLength, 30);
    EXPECT_EQ(records[99].id[29], 99);
    CloseReader(h);
}

// The reader forgets at the forget request; its reply is then late, cut off, or cut off with the
// link. The records read before must reach the caller all the same.
TEST(OffLineCommands, RecordsReadAreDeliveredWhenTheForgetReplyIsLost) {
    setenv("READER_TIMEOUT_MS", "400", 1);
    test::TempDir dir;
    const std::string scenario = Scenario(dir, 3);
    for (const char *fault : {"late", "truncate", "close"}) {
        SCOPED_TRACE(fault);
        Linked r({"--scenario", scenario, "--fault", fault, "--fault-command",
                  std::to_string(proto::kCmdForgetOffLine), "--fault-delay-ms", "700"});
        std::array<OffLineRecord, READER_MAX_OFFLINE_RECORDS> records{};
        int32_t count = 100;
        uint8_t more = 0xEE;
        ASSERT_EQ(GetOLData(r.handle, &more, &count, records.data()), READER_OK);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(more, 0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(IdOf(records[i]), std::vector<uint8_t>{uint8_t(i)}) << i;
        // The reader did forget them: a new link finds the store empty (once the late replies
        // it still owes are out).
        setenv("READER_TIMEOUT_MS", "5000", 1);
        r.Reopen();
        count = 100;
        ASSERT_EQ(GetOLData(r.handle, &more, &count, records.data()), READER_OK);
        EXPECT_EQ(count, 0);
        setenv("READER_TIMEOUT_MS", "400", 1);
    }
    unsetenv("READER_TIMEOUT_MS");
}

// A forget that gets no answer may not have reached the reader: the records come, and come again
// with the next call, rather than being lost. The forget is asked again before that.
TEST(OffLineCommands, AnUnansweredForgetIsRetriedAndTheRecordsComeAtWorstTwice) {
    setenv("READER_TIMEOUT_MS", "300", 1);
    ScriptedReader reader;
    ReaderHandle h = 0;
    ASSERT_EQ(OpenReader(&h, PORT_TCPIP, reader.Address().c_str()), READER_OK);
    reader.Answer(proto::kCmdReadOffLine, Batch(7, 0, 3, 3, 12));
    std::array<OffLineRecord, READER_MAX_OFFLINE_RECORDS> records;
    struct Case {
        const char *what;
        std::vector<uint8_t> forget;
    } cases[] = {{"no reply", {}}, {"reply with data", {proto::kDevOk, 1}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reader.Answer(proto::kCmdForgetOffLine, c.forget);
        for (int call = 0; call < 2; ++call) {
            const size_t before = reader.Commands().size();
            std::memset(records.data(), 0xA5, sizeof records);
            int32_t count = 100;
            ASSERT_EQ(GetOLData(h, nullptr, &count, records.data()), READER_OK);
            ASSERT_EQ(count, 3);
            EXPECT_EQ(records[2].idLength, 12);
            EXPECT_EQ(records[3].type, 0xA5);
            const auto sent = reader.Commands();
            EXPECT_EQ(std::count(sent.begin() + before, sent.end(), proto::kCmdForgetOffLine), 3);
        }
    }
    CloseReader(h);
    unsetenv("READER_TIMEOUT_MS");
}

}  // namespace
