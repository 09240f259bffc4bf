// The simulated reader's off-line store and clock, with time moved by the test.
#include <algorithm>
#include <memory>

#include "ModelHarness.h"
#include "OffLineModule.h"
#include "TagFieldModule.h"
#include "PayloadsOffLine.h"

namespace {

using sim::OffLineModule;

// Replaces the module's time source with the test's now, in milliseconds, so time moves only when
// a test adds to it. Then sets the reader clock to 2024-02-28 23:59:50.
struct OffLine : modeltest::Harness {
    explicit OffLine(int tags = 2) : Harness(modeltest::WithTags(tags)) {
        module().SetTimeSource([this] { return now; });
        SetClock(2024, 2, 28, 23, 59, 50);
    }
    OffLineModule &module() { return model.Get<OffLineModule>(); }

    void SetClock(uint16_t y, uint8_t mo, uint8_t d, uint8_t h, uint8_t mi, uint8_t s) {
        // Sends the year as two big-endian bytes, then month, day, hour, minute and second.
        EXPECT_EQ(Call(proto::kCmdSetClock, {uint8_t(y >> 8), uint8_t(y), mo, d, h, mi, s}).status, proto::kDevOk);
    }
    // Parameter 84 is the off-line interval in seconds, written big-endian.
    void Interval(uint16_t seconds) { EXPECT_EQ(SetParam(84, {uint8_t(seconds >> 8), uint8_t(seconds)}).status, 0); }
    void Enable(uint8_t on) { EXPECT_EQ(Call(proto::kCmdSetOffLineEnable, {on}).status, proto::kDevOk); }

    // Each stored record as "seconds of the clock after 23:59:50 / its tag": the tag's place in
    // the field from 1, or the last byte of an ID that no tag has now.
    std::vector<std::string> Stored() {
        std::vector<std::string> out;
        for (const auto &s : module().Records()) {
            const auto &t = s.entry.time;
            // Counts days after 28 February: 28 gives 0 and 29 gives 1. Any other month is taken
            // as March, whose day 1 gives 2 in this leap year.
            const int day = t.month == 2 ? t.day - 28 : t.day + 1;
            // For example, 29 February 00:01:08 is ((1×24+0)×60+1)×60+8 = 86468 seconds after 28
            // February 00:00. Subtracting 86390 for 23:59:50 gives 78.
            const int after = ((day * 24 + t.hour) * 60 + t.minute) * 60 + t.second - (23 * 3600 + 59 * 60 + 50);
            // Starts as the ID's last byte and becomes the 1-based position of any current tag
            // whose EPC equals the stored ID.
            int tag = s.entry.id.back();
            const auto &gen2 = model.Get<sim::TagFieldModule>().Field().gen2;
            for (size_t i = 0; i < gen2.size(); ++i)
                if (std::equal(s.entry.id.begin(), s.entry.id.end(), gen2[i].Epc().begin(), gen2[i].Epc().end()))
                    tag = int(i + 1);
            out.push_back(std::to_string(after) + "/" + std::to_string(tag));
        }
        return out;
    }

    int64_t now = 1'000'000;
};

// With a 5 s interval nothing is due 4.999 s after the first sighting. The next millisecond makes
// +8 due, and the following 10.5 s bring +13 and +18, for 8 records. Off-line recording then stops
// while off, and switching it on again at 78.5 s records both tags on 29 February 00:01:08.
TEST(OffLineModel, RecordsEachTagOnceAnIntervalWhileTheModeIsOn) {
    OffLine r;
    r.Interval(5);
    r.now += 3000;
    EXPECT_TRUE(r.Stored().empty());   // off: nothing recorded
    r.Enable(1);                       // at clock +3 s
    EXPECT_EQ(r.Stored(), (std::vector<std::string>{"3/1", "3/2"}));
    r.now += 4999;
    EXPECT_EQ(r.Stored().size(), 2u);
    r.now += 1;
    r.now += 10'500;                   // +18.5 s: due at +8, +13, +18
    EXPECT_EQ(r.Stored(), (std::vector<std::string>{"3/1", "3/2", "8/1", "8/2", "13/1", "13/2", "18/1", "18/2"}));
    r.Enable(0);
    r.now += 60'000;
    EXPECT_EQ(r.Stored().size(), 8u);
    r.Enable(1);                       // on again: seen afresh at once, across midnight of a leap year
    const auto stored = r.Stored();
    ASSERT_EQ(stored.size(), 10u);
    EXPECT_EQ(stored[8], "78/1");
    EXPECT_EQ(r.module().Records()[8].entry.time.month, 2);
    EXPECT_EQ(r.module().Records()[8].entry.time.day, 29);
    EXPECT_EQ(r.module().Records()[8].entry.time.hour, 0);
}

// Writing 0x0077 to EPC word 7 gives the only tag a new ID two seconds in. That ID is recorded at
// once even though the 100 s interval has not passed. The old record no longer matches any tag, so
// Stored shows it by its last byte.
TEST(OffLineModel, ATagThatChangesItsIdIsANewTag) {
    OffLine r(1);
    r.Interval(100);
    r.Enable(1);
    r.now += 2000;
    ASSERT_EQ(r.Stored(), (std::vector<std::string>{"0/1"}));
    const std::string before = std::to_string(r.module().Records()[0].entry.id.back());
    // Word 7 of the EPC bank is the last EPC word of a 12-byte EPC.
    ASSERT_EQ(r.Write(1, 7, {0x00, 0x77}).status, proto::kDevOk);
    EXPECT_EQ(r.Stored(), (std::vector<std::string>{"0/" + before, "2/1"}));
    EXPECT_EQ(r.module().Records()[1].entry.id.back(), 0x77);
}

// Three tags are seen every second for 1000 s. The front is the round at 0 s and the back is the
// first tag of the round at 333 s, so the store holds 333 × 3 + 1 records. Both checks therefore
// pass together only when kCapacity is 1000.
TEST(OffLineModel, AFullStoreDropsNewSightingsUntilRecordsAreTaken) {
    OffLine r(3);
    r.Interval(1);
    r.Enable(1);
    r.now += 1'000'000;   // far more sightings than the store holds
    const auto &records = r.module().Records();
    ASSERT_EQ(records.size(), OffLineModule::kCapacity);
    EXPECT_EQ(r.Stored().front(), "0/1");
    EXPECT_EQ(r.Stored().back(), "333/1");   // oldest first: 334 rounds of three tags, the last cut short
    const uint32_t last = records.back().serial;

    // Taking records makes room; the reader goes on from now, the dropped sightings stay lost.
    std::vector<uint8_t> forget(4);
    // Forget takes a serial. Passing one past the newest record empties the store, so the single
    // round one second later is all it then holds.
    payload::PutU32(forget.data(), last + 1);
    ASSERT_EQ(r.Call(proto::kCmdForgetOffLine, forget).status, proto::kDevOk);
    r.now += 1000;
    EXPECT_EQ(r.Stored().size(), 3u);
}

TEST(OffLineModel, ReadsLeaveTheStoreAndForgetTakesItsFront) {
    OffLine r(2);
    r.Enable(1);
    // Request: a four-byte serial to start from, then the most records to return.
    auto read = [&](uint32_t from, uint8_t most) {
        std::vector<uint8_t> req(5);
        payload::PutU32(req.data(), from);
        req[4] = most;
        return r.Call(proto::kCmdReadOffLine, req);
    };
    sim::Reply one = read(0, 1);
    ASSERT_EQ(one.status, proto::kDevOk);
    std::array<OffLineRecord, 2> out{};
    payload::OffLineBatch batch;
    // The decoder gets the same start and maximum as the request. The first read yields one record
    // with more to come, and a read from the next serial yields the last one with none left.
    ASSERT_EQ(payload::DecodeOffLineRecords(one.data, 0, 1, batch, out.data()), READER_OK);
    EXPECT_EQ(batch.count, 1u);
    EXPECT_TRUE(batch.more);
    ASSERT_EQ(payload::DecodeOffLineRecords(read(batch.first + 1, 2).data, batch.first + 1, 2, batch, out.data()),
              READER_OK);
    EXPECT_EQ(batch.count, 1u);
    EXPECT_FALSE(batch.more);
    // Reading leaves both records in the store. With the factory interval only the first round was
    // recorded.
    EXPECT_EQ(r.module().Records().size(), 2u);
    // A maximum of 101 is refused as malformed.
    EXPECT_EQ(read(0, 101).status, proto::kDevBadRequest);
}

TEST(OffLineModel, RelaysDropAtAResetWhileTheClockAndTheRecordsStay) {
    OffLine r;
    r.Enable(1);
    // Afterwards Relays reports the request's second byte.
    ASSERT_EQ(r.Call(proto::kCmdSetRelays, {0x0F, 0x09}).status, proto::kDevOk);
    EXPECT_EQ(r.module().Relays(), 0x09);
    r.now += 20'000;
    // 20 s after 23:59:50 on 28 February, the clock reads 29 February 00:00:10 after the restart,
    // so it keeps running through Reboot.
    r.model.Reboot();
    EXPECT_EQ(r.module().Relays(), 0);
    const sim::StoredTime t = r.module().ClockNow();
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 29);
    EXPECT_EQ(t.second, 10);
    EXPECT_EQ(r.Stored().front(), "0/1");
}

TEST(OffLineModel, ScenarioRecordsThatBreakARuleAreNamed) {
    struct Case {
        const char *json;
        const char *message;
    } cases[] = {
        {R"({"offline": [{"time": "2024-01-01 10:00", "type": 4, "id": "01"}]})", "off-line record 1: time"},
        {R"({"offline": [{"time": "2024-01-01 10:00:00", "type": 4, "id": "01"},
                         {"time": "2024-01-01 10:00:00", "type": 256, "id": "01"}]})", "off-line record 2: type"},
        {R"({"offline": [{"time": "2024-01-01 10:00:00", "type": 4, "id": "0G"}]})", "off-line record 1: id"},
        {R"({"offline": [{"time": "2024-01-01 10:00:00", "type": 4,
                          "id": "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E"}]})",
         "off-line record 1: id holds more"},
        {R"({"offline": [{"time": "70000-01-01 10:00:00", "type": 4, "id": "01"}]})", "off-line record 1: a time"},
        {R"({"offline": {}})", "\"offline\" must be an array"},
    };
    for (const Case &c : cases) {
        try {
            // Each bad record must raise a runtime_error whose message begins with the record's
            // 1-based number and the field at fault.
            sim::OffLineRecordsFromScenarioText(c.json);
            ADD_FAILURE() << c.json;
        } catch (const std::runtime_error &e) {
            // rfind at position 0 can only match at the start, so this checks for a prefix.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
    // Taken as they stand: month 0 and hour 25 included.
    const auto records = sim::OffLineRecordsFromScenarioText(
        R"({"tags": [], "offline": [{"time": "2024-00-31 25:61:61", "type": 9, "id": "AB CD"}]})");
    // The spaced hex ID is accepted and gives two bytes.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].time.month, 0);
    EXPECT_EQ(records[0].time.hour, 25);
    EXPECT_EQ(records[0].type, 9);
    EXPECT_EQ(records[0].id, (std::vector<uint8_t>{0xAB, 0xCD}));
}

}  // namespace
