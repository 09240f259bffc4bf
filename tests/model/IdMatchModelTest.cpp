// The simulated reader's ID-match list, driven in process: a download takes effect only at a
// complete end, pages fit a frame, and scenario files preload the list.
#include <functional>

#include "Scenario.h"
#include "ModelHarness.h"
#include "PayloadsIdMatch.h"

using modeltest::Harness;

namespace {

namespace idm = payload::idm;

// A test record whose ID is one byte repeated, as many times as its type's ID length.
struct Entry {
    uint8_t type;
    uint8_t fill;   // every ID byte
};

// Each record is a type byte followed by IdBytes(type) copies of fill; type 4 gives 13 bytes in
// all, as the full-list test assumes.
std::vector<uint8_t> Records(const std::vector<Entry> &entries) {
    std::vector<uint8_t> out;
    for (const Entry &e : entries) {
        out.push_back(e.type);
        out.insert(out.end(), idm::IdBytes(e.type), e.fill);
    }
    return out;
}

// The harness plus request builders for the three download steps and a reader of the whole list.
struct IdMatch : Harness {
    // The token of a begun download.
    uint16_t Begin(uint16_t total, uint8_t idLength = 12) {
        std::vector<uint8_t> req(3);
        req[0] = idLength;
        // The total goes in big-endian. The raw begin further down with 0x07 0xD2, which is 2002,
        // relies on this order.
        payload::PutU16(req.data() + 1, total);
        const sim::Reply r = Call(proto::kCmdIdmDownloadBegin, req);
        EXPECT_EQ(r.status, proto::kDevOk);
        // A reply that is not exactly two bytes yields token 0.
        return r.data.size() == 2 ? payload::GetU16(r.data.data()) : 0;
    }
    uint8_t Part(uint16_t token, uint16_t first, const std::vector<Entry> &entries) {
        std::vector<uint8_t> req(4);
        payload::PutU16(req.data(), token);
        // The index, within the download, of the part's first record.
        payload::PutU16(req.data() + 2, first);
        const auto bytes = Records(entries);
        req.insert(req.end(), bytes.begin(), bytes.end());
        return Call(proto::kCmdIdmDownloadPart, req).status;
    }
    uint8_t End(uint16_t token, uint16_t total) {
        std::vector<uint8_t> req(4);
        payload::PutU16(req.data(), token);
        // The total is sent again at the end and must match what was received.
        payload::PutU16(req.data() + 2, total);
        return Call(proto::kCmdIdmDownloadEnd, req).status;
    }
    // The whole list as (type, first ID byte) pairs, read page by page.
    std::vector<std::pair<uint8_t, uint8_t>> List() {
        std::vector<std::pair<uint8_t, uint8_t>> list;
        // Pages of up to 2001 records are asked for from first. Reading stops at an empty page or
        // once first reaches the total the page reports.
        for (uint32_t first = 0;;) {
            std::vector<uint8_t> req(4);
            payload::PutU16(req.data(), first);
            payload::PutU16(req.data() + 2, 2001);
            const sim::Reply r = Call(proto::kCmdIdmUploadPage, req);
            EXPECT_EQ(r.status, proto::kDevOk);
            EXPECT_LE(r.data.size() + 1, proto::kMaxPayload) << "a page fits one frame";
            std::vector<TagRecord> out;
            idm::Page page;
            EXPECT_EQ(idm::DecodePage(r.data, first, 2001, nullptr, page, out), READER_OK);
            for (const TagRecord &t : out) list.emplace_back(t.type, t.id[0]);
            first += uint32_t(out.size());
            if (out.empty() || first >= page.total) break;
        }
        return list;
    }
};

using Pairs = std::vector<std::pair<uint8_t, uint8_t>>;

TEST(IdMatchModel, OnlyACompleteDownloadReplacesTheList) {
    // A two-record list is installed first. Each broken case then runs on the same reader and must
    // leave that list in place.
    IdMatch reader;
    const uint16_t first = reader.Begin(2);
    ASSERT_EQ(reader.Part(first, 0, {{1, 0x11}, {4, 0x44}}), proto::kDevOk);
    ASSERT_EQ(reader.End(first, 2), proto::kDevOk);
    const Pairs old = {{1, 0x11}, {4, 0x44}};
    ASSERT_EQ(reader.List(), old);

    // Each broken download leaves the old list; the next begin starts clean.
    struct Case {
        const char *name;
        std::function<void(IdMatch &)> steps;
    };
    // The cases share one reader, so a case may start while an earlier transfer is still open; the
    // stale-token case shows that a begin supersedes it.
    const Case cases[] = {
        {"begin and parts, no end", [](IdMatch &m) {
             const uint16_t t = m.Begin(3);
             EXPECT_EQ(m.Part(t, 0, {{6, 0x66}}), proto::kDevOk);
             EXPECT_EQ(m.Part(t, 1, {{6, 0x67}}), proto::kDevOk);
         }},
        {"end before the last part", [](IdMatch &m) {
             const uint16_t t = m.Begin(3);
             EXPECT_EQ(m.Part(t, 0, {{6, 0x66}, {6, 0x67}}), proto::kDevOk);
             // Three records were announced but only two sent, so the end is refused.
             EXPECT_EQ(m.End(t, 3), proto::kDevBadRequest);
         }},
        {"end with another total", [](IdMatch &m) {
             const uint16_t t = m.Begin(1);
             EXPECT_EQ(m.Part(t, 0, {{6, 0x66}}), proto::kDevOk);
             EXPECT_EQ(m.End(t, 2), proto::kDevBadRequest);
             // Once a wrong end is refused, even the right total cannot finish the transfer.
             EXPECT_EQ(m.End(t, 1), proto::kDevBadRequest) << "a refused end closes the transfer";
         }},
        {"a part out of order", [](IdMatch &m) {
             const uint16_t t = m.Begin(2);
             // A part must start at the next expected index, here 0. One that does not ends the
             // transfer, so even a correct retry is refused.
             EXPECT_EQ(m.Part(t, 1, {{6, 0x66}}), proto::kDevBadRequest);
             EXPECT_EQ(m.Part(t, 0, {{6, 0x66}, {6, 0x67}}), proto::kDevBadRequest) << "the transfer is gone";
             EXPECT_EQ(m.End(t, 2), proto::kDevBadRequest);
         }},
        {"a part beyond the total", [](IdMatch &m) {
             const uint16_t t = m.Begin(1);
             // Two records against a total of 1.
             EXPECT_EQ(m.Part(t, 0, {{6, 0x66}, {6, 0x67}}), proto::kDevBadRequest);
             EXPECT_EQ(m.End(t, 1), proto::kDevBadRequest);
         }},
        {"a stale token, after a newer begin", [](IdMatch &m) {
             const uint16_t stale = m.Begin(1);
             const uint16_t t = m.Begin(1);
             EXPECT_EQ(m.Part(stale, 0, {{6, 0x66}}), proto::kDevBadRequest);
             EXPECT_EQ(m.End(stale, 1), proto::kDevBadRequest);
             // This newer transfer is never ended, so the list must still be the old one.
             EXPECT_EQ(m.Part(t, 0, {{6, 0x68}}), proto::kDevOk) << "the newer one goes on";
         }},
        {"a reset in the middle", [](IdMatch &m) {
             const uint16_t t = m.Begin(1);
             EXPECT_EQ(m.Part(t, 0, {{6, 0x66}}), proto::kDevOk);
             // A reboot drops the open transfer.
             m.model.Reboot();
             EXPECT_EQ(m.End(t, 1), proto::kDevBadRequest);
         }},
        {"a record cut short", [](IdMatch &m) {
             const uint16_t t = m.Begin(1);
             std::vector<uint8_t> req(4);
             payload::PutU16(req.data(), t);
             // The first index bytes stay zero. A type 4 record then carries 3 ID bytes where 12
             // are needed.
             req.insert(req.end(), {4, 1, 2, 3});
             EXPECT_EQ(m.Call(proto::kCmdIdmDownloadPart, req).status, proto::kDevBadRequest);
             EXPECT_EQ(m.End(t, 1), proto::kDevBadRequest);
         }},
    };
    for (const Case &c : cases) {
        c.steps(reader);
        EXPECT_EQ(reader.List(), old) << c.name;
    }

    // Refused begins: a wrong ID length, more than 2001 records.
    EXPECT_EQ(reader.Call(proto::kCmdIdmDownloadBegin, {7, 0, 1}).status, proto::kDevBadRequest);
    // 2002 records, one over the 2001 limit.
    EXPECT_EQ(reader.Call(proto::kCmdIdmDownloadBegin, {12, 0x07, 0xD2}).status, proto::kDevBadRequest);

    // An empty download empties the list.
    const uint16_t last = reader.Begin(0);
    EXPECT_EQ(reader.End(last, 0), proto::kDevOk);
    EXPECT_TRUE(reader.List().empty());
}

// The page's generation after a download is its token, and the end of that download, asked again
// (its reply was lost), is answered done; the end of a download that did not take stays refused.
TEST(IdMatchModel, AnEndAskedAgainTellsWhetherTheDownloadTook) {
    IdMatch m;
    auto generation = [&m] {
        // A page of one record from index 0; its first two bytes are the generation.
        const sim::Reply r = m.Call(proto::kCmdIdmUploadPage, {0, 0, 0, 1});
        EXPECT_EQ(r.status, proto::kDevOk);
        return r.data.size() >= 2 ? payload::GetU16(r.data.data()) : 0;
    };
    const uint16_t start = generation();
    const uint16_t t = m.Begin(1);
    EXPECT_NE(t, start) << "a token is never the generation of the list held";
    EXPECT_NE(t, 0);
    ASSERT_EQ(m.Part(t, 0, {{4, 0x44}}), proto::kDevOk);
    ASSERT_EQ(m.End(t, 1), proto::kDevOk);
    // A completed download's token becomes the list's generation.
    EXPECT_EQ(generation(), t);
    // An end repeated with the same token and total is answered as done, because it matches the
    // held generation.
    EXPECT_EQ(m.End(t, 1), proto::kDevOk) << "asked again";
    EXPECT_EQ(m.End(t, 1), proto::kDevOk) << "and again";
    EXPECT_EQ(m.End(t, 2), proto::kDevBadRequest) << "not with another total";
    EXPECT_EQ(m.List(), (Pairs{{4, 0x44}}));

    // A download that did not take: its end stays refused and the generation stays.
    const uint16_t broken = m.Begin(2);
    ASSERT_EQ(m.Part(broken, 0, {{4, 0x45}}), proto::kDevOk);
    EXPECT_EQ(m.End(broken, 2), proto::kDevBadRequest);
    EXPECT_EQ(m.End(broken, 2), proto::kDevBadRequest);
    // A failed download leaves the generation where it was.
    EXPECT_EQ(generation(), t);
    // Tokens go on counting past the held generation, never landing on it.
    for (int i = 0; i < 70000; ++i) ASSERT_NE(m.Begin(0), t);
}

TEST(IdMatchModel, AFullListTravelsInFramePages) {
    IdMatch m;
    const uint16_t t = m.Begin(2001);
    size_t sent = 0, parts = 0;
    while (sent < 2001) {
        // Type 4 records take 13 bytes each, so a part holds kMaxPartBytes / 13 of them. Seven
        // parts for 2001 records means between 286 and 333 per part.
        const size_t n = std::min<size_t>(idm::kMaxPartBytes / 13, 2001 - sent);
        std::vector<Entry> chunk;
        // The fill byte wraps at 256, and the check below compares with uint8_t(i) to match.
        for (size_t i = 0; i < n; ++i) chunk.push_back({4, uint8_t(sent + i)});
        ASSERT_EQ(m.Part(t, uint16_t(sent), chunk), proto::kDevOk);
        sent += n;
        ++parts;
    }
    ASSERT_EQ(m.End(t, 2001), proto::kDevOk);
    EXPECT_EQ(parts, 7u);
    const auto list = m.List();   // checks each page against the frame size
    ASSERT_EQ(list.size(), 2001u);
    for (size_t i = 0; i < list.size(); ++i) ASSERT_EQ(list[i], std::make_pair(uint8_t(4), uint8_t(i))) << i;

    // Pages start anywhere in the list and stop at what was asked.
    const sim::Reply r = m.Call(proto::kCmdIdmUploadPage, {0x07, 0xD0, 0, 5});
    ASSERT_EQ(r.status, proto::kDevOk);
    // Reply bytes 4 and 5 carry the page's first index and bytes 6 and 7 its record count.
    EXPECT_EQ(payload::GetU16(r.data.data() + 4), 2000) << "the page names its first record";
    EXPECT_EQ(payload::GetU16(r.data.data() + 6), 1) << "only record 2000 is left";
    // A first index of 2002 lies past the list, and a count of zero is refused too.
    EXPECT_EQ(m.Call(proto::kCmdIdmUploadPage, {0x07, 0xD2, 0, 5}).status, proto::kDevBadRequest);
    EXPECT_EQ(m.Call(proto::kCmdIdmUploadPage, {0, 0, 0, 0}).status, proto::kDevBadRequest);
}

TEST(IdMatchModel, ScenarioLinesPreloadTheList) {
    // A line is the type, an asterisk and the ID in hex. Type 4 takes 24 digits, or 12 bytes;
    // types 1 and 6 take 16 digits, or 8 bytes. Lowercase digits are accepted.
    const auto list = sim::IdMatchFromScenarioText(R"({"tags": [], "idMatch": [
        "4*300833B2DDD9014000000001", "1*E00401000000A001", "6*e280110500000001"]})");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].type, 4);
    EXPECT_EQ(list[0].id[11], 0x01);
    EXPECT_EQ(list[1].type, 1);
    EXPECT_EQ(list[1].id[7], 0x01);
    EXPECT_EQ(list[2].id[0], 0xE2);
    // Without an idMatch key the list is empty.
    EXPECT_TRUE(sim::IdMatchFromScenarioText(R"({"tags": []})").empty());

    struct Bad {
        const char *json;
        const char *names;
    };
    // Each error message must name what it refused: the array, a line number, or the expected
    // digit count.
    const Bad bad[] = {
        {R"({"tags": [], "idMatch": "4*00"})", "array"},
        {R"({"tags": [], "idMatch": [4]})", "line 1"},
        {R"({"tags": [], "idMatch": ["1*E00401000000A001", "5*E00401000000A001"]})", "line 2"},
        {R"({"tags": [], "idMatch": ["4-300833B2DDD9014000000001"]})", "line 1"},
        {R"({"tags": [], "idMatch": ["4*300833B2DDD90140000000"]})", "24 hex digits"},
        {R"({"tags": [], "idMatch": ["1*E00401000000A0XY"]})", "line 1"},
    };
    for (const Bad &b : bad) {
        try {
            sim::IdMatchFromScenarioText(b.json);
            ADD_FAILURE() << "accepted " << b.json;
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(b.names), std::string::npos) << e.what();
        }
    }
    std::string many = R"({"tags": [], "idMatch": [)";
    // 2002 lines, one over the 2001 the list can hold.
    for (int i = 0; i < 2002; ++i) many += std::string(i ? "," : "") + "\"1*E00401000000A001\"";
    EXPECT_THROW(sim::IdMatchFromScenarioText(many + "]}"), std::runtime_error);
}

}  // namespace
