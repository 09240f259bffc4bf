// The ID-match list calls against reader-sim: a full list down and up in pages, the wire cost,
// the refusals, a download broken in the middle, and the one-tag identification; the reply
// decoders against replies no honest reader sends.
#include <cstring>
#include <fstream>
#include <functional>

#include "CommandsHarness.h"
#include "CountingRelay.h"
#include "PayloadsIdMatch.h"

using cmdtest::Linked;
using cmdtest::ScriptedReader;
using test::CountingRelay;

namespace {

namespace idm = payload::idm;

// Bytes 0xA0, 0xA1, ... fill all 30 ID bytes, then byte 0 takes the type and bytes 4 to 7 the
// serial, most significant first: serial 0x01020304 gives 01 02 03 04 there. Serials keep records
// apart, and the fill shows when more ID bytes travel than the type uses.
TagRecord Rec(uint8_t type, uint32_t serial) {
    TagRecord r{};
    r.type = type;
    for (size_t i = 0; i < 30; ++i) r.id[i] = uint8_t(0xA0 + i);   // bytes past the ID are not sent
    r.id[0] = type;
    r.id[4] = uint8_t(serial >> 24);
    r.id[5] = uint8_t(serial >> 16);
    r.id[6] = uint8_t(serial >> 8);
    r.id[7] = uint8_t(serial);
    return r;
}

// n EPC records with serials 0 to n-1.
std::vector<TagRecord> Epcs(size_t n) {
    std::vector<TagRecord> list;
    for (size_t i = 0; i < n; ++i) list.push_back(Rec(TAG_GEN2_EPC, uint32_t(i)));
    return list;
}

// What the reader should give back for a record it was sent: the ID its type uses, zeros after.
TagRecord Expected(const TagRecord &sent) {
    TagRecord r{};
    r.type = sent.type;
    // The ID length comes from the type, not from the length passed to SetIdmData: the type test
    // gets 12 back for EPC records downloaded with length 8.
    r.idLength = uint8_t(idm::IdBytes(sent.type));
    std::memcpy(r.id, sent.id, r.idLength);
    return r;
}

// Compares the whole record, so type, length and all 30 ID bytes must match.
bool Same(const TagRecord &a, const TagRecord &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The whole list as a caller would read it, `ask` records a call; every call is checked.
std::vector<TagRecord> Upload(ReaderHandle h, uint32_t ask, size_t *calls = nullptr) {
    std::vector<TagRecord> all;
    // Sized for a whole list, since one call may return up to READER_MAX_IDM_RECORDS records.
    std::vector<TagRecord> buffer(READER_MAX_IDM_RECORDS);
    // Starts nonzero only to enter the loop; each call overwrites it.
    uint8_t more = 1;
    size_t n = 0;
    while (more) {
        // `count` is in and out: the records asked for on entry, the records written on return.
        uint32_t count = ask;
        EXPECT_EQ(GetIdmData(h, &more, &count, buffer.data()), READER_OK);
        EXPECT_LE(count, std::min<uint32_t>(ask, READER_MAX_IDM_RECORDS));
        // 2 marks that more records follow; 0 that the list is done.
        EXPECT_TRUE(more == 0 || more == 2) << int(more);
        all.insert(all.end(), buffer.begin(), buffer.begin() + count);
        // Stops a library that never clears the flag, or that returns nothing, from looping
        // forever.
        if (++n > 2001 || count == 0) break;
    }
    if (calls) *calls = n;
    return all;
}

void ExpectList(const std::vector<TagRecord> &got, const std::vector<TagRecord> &sent) {
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Same(got[i], Expected(sent[i]))) << "record " << i;
}

TEST(IdMatchCommands, AFullListGoesDownAndComesBackInPages) {
    Linked r;
    const auto list = Epcs(READER_MAX_IDM_RECORDS);
    // Mode 1 and ID length 12 are the arguments accepted in every test here.
    ASSERT_EQ(SetIdmData(r.handle, 1, 12, uint32_t(list.size()), list.data()), READER_OK);

    // 190 a call, as the console asks: eleven calls, each within what was asked.
    size_t calls = 0;
    // 2001 records at 190 a call: ten full calls take 1900, the eleventh the last 101.
    ExpectList(Upload(r.handle, 190, &calls), list);
    EXPECT_EQ(calls, 11u);
    // One call may bring the whole list, many frames long; more than 2001 counts as 2001.
    ExpectList(Upload(r.handle, 2001, &calls), list);
    EXPECT_EQ(calls, 1u);
    // 1 << 30 asked is cut to the list maximum, so one call still brings everything.
    ExpectList(Upload(r.handle, 1u << 30, &calls), list);
    EXPECT_EQ(calls, 1u);

    // An empty list: no record, the flag 0.
    ASSERT_EQ(SetIdmData(r.handle, 1, 12, 0, nullptr), READER_OK);
    EXPECT_TRUE(Upload(r.handle, 190, &calls).empty());
    // The single call returns no record and flag 0, which ends the loop.
    EXPECT_EQ(calls, 1u);
}

// Types 35 and 0 also go through IdBytes in Expected; the first four lengths are checked outright.
TEST(IdMatchCommands, EachTypeTravelsWithTheIdBytesItUses) {
    Linked r;
    const std::vector<TagRecord> list = {Rec(TAG_ISO18000_6B, 1), Rec(TAG_GEN2_EPC, 2), Rec(TAG_GEN2_TID, 3),
                                         Rec(35, 4), Rec(0, 5)};
    ASSERT_EQ(SetIdmData(r.handle, 1, 8, uint32_t(list.size()), list.data()), READER_OK);
    // Two records a call, so the five records take three calls.
    const auto got = Upload(r.handle, 2);
    ExpectList(got, list);
    ASSERT_EQ(got.size(), list.size());
    EXPECT_EQ(got[0].idLength, 8);
    EXPECT_EQ(got[1].idLength, 12);
    EXPECT_EQ(got[2].idLength, 8);
    EXPECT_EQ(got[3].idLength, 12);
}

// The relay counts bytes both ways between the library and the simulator process.
TEST(IdMatchCommands, AFullListOfEpcsCostsWellUnder30KilobytesEachWay) {
    test::SimProcess sim;
    CountingRelay relay(sim.Port());
    ReaderHandle h = 0;
    ASSERT_EQ(OpenReader(&h, PORT_TCPIP, relay.Address().c_str()), READER_OK);
    const auto list = Epcs(READER_MAX_IDM_RECORDS);
    // Zeroed after opening, so the connection bytes are not counted.
    relay.Zero();
    ASSERT_EQ(SetIdmData(h, 1, 12, uint32_t(list.size()), list.data()), READER_OK);
    const size_t down = relay.Sent() + relay.Received();
    relay.Zero();
    ExpectList(Upload(h, 2001), list);
    const size_t up = relay.Sent() + relay.Received();
    CloseReader(h);
    // 13 bytes a record (type and 12 ID bytes) is 26013 bytes; the framing adds little.
    EXPECT_LT(down, 27000u);
    EXPECT_LT(up, 27000u);
    EXPECT_GT(down, 26013u);
    EXPECT_GT(up, 26013u);
}

TEST(IdMatchCommands, RefusedCallsLeaveTheListAndWriteNothing) {
    Linked r;
    const auto old = Epcs(3);
    ASSERT_EQ(SetIdmData(r.handle, 1, 12, 3, old.data()), READER_OK);

    // 2002 records, so the "2002 records" case points at a real array of that length.
    const auto big = Epcs(READER_MAX_IDM_RECORDS + 1);
    struct Case {
        const char *name;
        uint8_t mode, idLength;
        uint32_t count;
        const TagRecord *records;
    };
    const Case sets[] = {
        {"mode 0", 0, 12, 1, big.data()},      {"mode 2", 2, 12, 1, big.data()},
        {"ID length 7", 1, 7, 1, big.data()},  {"ID length 30", 1, 30, 1, big.data()},
        {"2002 records", 1, 12, 2002, big.data()}, {"null records", 1, 12, 1, nullptr},
    };
    // Each bad argument is refused with READER_ERR_ARGUMENT.
    for (const Case &c : sets) EXPECT_EQ(SetIdmData(r.handle, c.mode, c.idLength, c.count, c.records), READER_ERR_ARGUMENT) << c.name;
    // Handle 0 must fail too, with any error.
    EXPECT_NE(SetIdmData(0, 1, 12, 1, big.data()), READER_OK);
    // The list set before the refused calls is still on the reader.
    ExpectList(Upload(r.handle, 190), old);

    // A failed upload call writes no record and leaves count and flag at 0.
    std::vector<TagRecord> buffer(READER_MAX_IDM_RECORDS);
    // Filled with 0xEE so that any record a failed call writes shows.
    std::memset(buffer.data(), 0xEE, buffer.size() * sizeof(TagRecord));
    const auto untouched = buffer;
    struct Get {
        const char *name;
        ReaderHandle handle;
        uint32_t count;
    };
    // Asking for zero records is refused, as are handle 0 and a handle never opened.
    const Get gets[] = {{"asked for none", r.handle, 0}, {"handle 0", 0, 190}, {"unknown handle", 99999, 190}};
    for (const Get &g : gets) {
        uint8_t more = 1;
        uint32_t count = g.count;
        EXPECT_NE(GetIdmData(g.handle, &more, &count, buffer.data()), READER_OK) << g.name;
        EXPECT_EQ(count, 0u) << g.name;
        EXPECT_EQ(more, 0) << g.name;
        EXPECT_EQ(std::memcmp(buffer.data(), untouched.data(), buffer.size() * sizeof(TagRecord)), 0) << g.name;
    }
    uint8_t more = 1;
    uint32_t count = 190;
    // Even with the flag pointer null, the call still zeroes `count`.
    EXPECT_EQ(GetIdmData(r.handle, nullptr, &count, buffer.data()), READER_ERR_ARGUMENT);
    EXPECT_EQ(count, 0u);
    count = 190;
    EXPECT_EQ(GetIdmData(r.handle, &more, &count, nullptr), READER_ERR_ARGUMENT);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(more, 0);
}

// The scenario preloads three entries; the fault closes the link on every reply to a download
// part.
TEST(IdMatchCommands, ADownloadBrokenInTheMiddleLeavesTheOldList) {
    // The old list comes with the scenario; every reply to a download part is cut off with the link.
    test::TempDir dir;
    std::ofstream(dir / "scenario.json") << R"({"tags": [], "idMatch": ["4*300833B2DDD9014000000001",
                                            "1*E00401000000A001", "6*E280110500000001"]})";
    Linked r({"--scenario", dir / "scenario.json", "--fault", "close", "--fault-command",
              std::to_string(proto::kCmdIdmDownloadPart)});
    const auto old = Upload(r.handle, 190);
    ASSERT_EQ(old.size(), 3u);
    EXPECT_EQ(cmdtest::Id(old[0]), cmdtest::Hex("300833B2DDD9014000000001"));
    EXPECT_EQ(old[1].type, TAG_ISO18000_6B);

    const auto list = Epcs(READER_MAX_IDM_RECORDS);
    // 2001 records need download parts, so the first part's closed link fails the call.
    EXPECT_NE(SetIdmData(r.handle, 1, 12, uint32_t(list.size()), list.data()), READER_OK);
    // The fault closed the link, so the handle is reopened before reading the list.
    r.Reopen();
    const auto after = Upload(r.handle, 190);
    ASSERT_EQ(after.size(), old.size());
    for (size_t i = 0; i < old.size(); ++i) EXPECT_TRUE(Same(after[i], old[i])) << i;

    // A download that needs no part goes through: the fault was in the middle, not at the reader.
    ASSERT_EQ(SetIdmData(r.handle, 1, 12, 0, nullptr), READER_OK);
    EXPECT_TRUE(Upload(r.handle, 190).empty());
}

TEST(IdMatchCommands, AnUploadOverAChangedListFails) {
    Linked r;
    const auto first = Epcs(30);
    ASSERT_EQ(SetIdmData(r.handle, 1, 12, 30, first.data()), READER_OK);
    std::vector<TagRecord> buffer(READER_MAX_IDM_RECORDS);
    uint8_t more = 1;
    uint32_t count = 10;
    // Ten of 30 records leave flag 2: the upload is still open.
    ASSERT_EQ(GetIdmData(r.handle, &more, &count, buffer.data()), READER_OK);
    ASSERT_EQ(more, 2);

    const auto second = Epcs(20);
    ASSERT_EQ(SetIdmData(r.handle, 1, 12, 20, second.data()), READER_OK);
    // The continuing call runs over the new list and fails, with `count` still holding the 10 from
    // the first call on entry.
    EXPECT_NE(GetIdmData(r.handle, &more, &count, buffer.data()), READER_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(more, 0);
    // The next upload starts afresh on the new list.
    ExpectList(Upload(r.handle, 10), second);
}

TEST(IdMatchCommands, IdentifySingleTagAnswersTheFieldInTurn) {
    Linked r;
    struct Case {
        TagType type;
        std::vector<std::string> ids;   // the default field's tags of the type, in turn
    };
    const Case cases[] = {
        {TAG_ISO18000_6B, {"E00401000000A001", "E00401000000A002", "E00401000000A003"}},
        {TAG_GEN2_EPC, {"300833B2DDD9014000000001", "300833B2DDD9014000000002", "3034257BF7194E400000000000000003"}},
        {TAG_GEN2_TID, {"E280110500000001", "E280110500000002", "E280110500000003"}},
    };
    for (const Case &c : cases) {
        // Two passes over each type's tags show the answers wrap back to the first tag.
        for (size_t round = 0; round < 2 * c.ids.size(); ++round) {
            uint8_t id[READER_IDENTIFY_ONE_BYTES];
            std::memset(id, 0xEE, sizeof id);
            ASSERT_EQ(IdentifySingleTag(r.handle, c.type, id), READER_OK);
            const auto want = cmdtest::Hex(c.ids[round % c.ids.size()]);
            EXPECT_EQ(std::vector<uint8_t>(id, id + want.size()), want) << int(c.type) << " round " << round;
            // After the ID, every byte up to READER_IDENTIFY_ONE_BYTES is zeroed; the third EPC is
            // 16 bytes long, so fewer zeros follow it.
            for (size_t i = want.size(); i < sizeof id; ++i) ASSERT_EQ(id[i], 0) << "byte " << i;
        }
    }
    uint8_t id[READER_IDENTIFY_ONE_BYTES];
    std::memset(id, 0xEE, sizeof id);
    // Type 5 is none of the three identified types and is refused; neither this call nor the null
    // call writes the buffer.
    EXPECT_NE(IdentifySingleTag(r.handle, 5, id), READER_OK);
    EXPECT_EQ(IdentifySingleTag(r.handle, TAG_GEN2_EPC, nullptr), READER_ERR_ARGUMENT);
    for (uint8_t b : id) ASSERT_EQ(b, 0xEE);

    Linked empty({"--tags", "0"});
    for (TagType t : {TAG_ISO18000_6B, TAG_GEN2_EPC, TAG_GEN2_TID})
        EXPECT_EQ(IdentifySingleTag(empty.handle, t, id), READER_ERR_DEVICE | unsigned(proto::kDevNoTag)) << int(t);
    for (uint8_t b : id) ASSERT_EQ(b, 0xEE);
}

// A page as a reader would send it (status first): `total` records from `first` on, at most
// `most`, from list `generation`, naming `named` as its first index; record i is Rec(4, i).
std::vector<uint8_t> ScriptedPage(uint16_t generation, uint32_t total, uint32_t first, uint32_t named, uint32_t most) {
    // Records left from `first`, capped at `most`, or none once `first` reaches `total`: total
    // 300, first 190 and most 190 give 110.
    const uint32_t n = first < total ? std::min(most, total - first) : 0;
    // Nine head bytes: the status, then four 16-bit fields at offsets 1, 3, 5 and 7 for
    // generation, total, named first index and record count.
    std::vector<uint8_t> p{proto::kDevOk, 0, 0, 0, 0, 0, 0, 0, 0};
    payload::PutU16(p.data() + 1, generation);
    payload::PutU16(p.data() + 3, total);
    payload::PutU16(p.data() + 5, named);
    payload::PutU16(p.data() + 7, n);
    for (uint32_t i = 0; i < n; ++i) {
        const TagRecord r = Rec(TAG_GEN2_EPC, named + i);
        // Room for one wire record, a type byte and the longest ID; PutRecord returns the bytes it
        // wrote.
        uint8_t wire[idm::kMaxIdBytes + 1];
        p.insert(p.end(), wire, wire + idm::PutRecord(wire, r.type, r.id));
    }
    return p;
}

// The pages of one upload must be one list: each page where the last one ended, one total.
TEST(IdMatchCommands, PagesThatDoNotFollowOnFailTheUpload) {
    struct Case {
        const char *name;
        // total and named first index of the page asked from `first`, on the call `call` (0, 1, ...)
        std::function<std::pair<uint32_t, uint32_t>(uint32_t first, int call)> page;
        uint32_t firstAsk;   // records the first call asks for; a second call continues
        bool fails;
    };
    // The failing cases: the total goes from 100 to 300 after the first page; every page names
    // index 0; later pages name one past where they should start; the total goes from 100 to 120
    // between two calls of ten.
    const Case cases[] = {
        {"consistent pages", [](uint32_t first, int) { return std::pair(300u, first); }, 2001, false},
        {"total grows from 100 to 300", [](uint32_t first, int) { return std::pair(first ? 300u : 100u, first); }, 2001,
         true},
        {"every page repeats the first", [](uint32_t, int) { return std::pair(156u, 0u); }, 2001, true},
        {"a page skips ahead", [](uint32_t first, int) { return std::pair(300u, first ? first + 1 : 0); }, 2001, true},
        {"total changes between calls", [](uint32_t first, int call) { return std::pair(call ? 120u : 100u, first); }, 10,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedReader reader;
        int call = 0;
        reader.Respond(proto::kCmdIdmUploadPage, [&](std::span<const uint8_t> req) {
            // The request's first four bytes are the first index and the most records wanted, each
            // 16 bits.
            const uint32_t first = payload::GetU16(req.data()), most = payload::GetU16(req.data() + 2);
            const auto [total, named] = c.page(first, call);
            // The page's records start at the named index, so a page that names the wrong start
            // also carries the wrong records.
            return ScriptedPage(5, total, named, named, most);
        });
        ReaderHandle h = 0;
        ASSERT_EQ(OpenReader(&h, PORT_TCPIP, reader.Address().c_str()), READER_OK);
        std::vector<TagRecord> buffer(READER_MAX_IDM_RECORDS);
        std::memset(buffer.data(), 0xEE, buffer.size() * sizeof(TagRecord));
        const auto untouched = buffer;
        uint8_t more = 1;
        uint32_t count = c.firstAsk;
        ReaderStatus s = GetIdmData(h, &more, &count, buffer.data());
        // Only a first ask below the list maximum that succeeded leaves an upload open for a
        // second call; an ask of 2001 takes all pages in one call.
        if (c.firstAsk < READER_MAX_IDM_RECORDS && s == READER_OK) {
            ASSERT_EQ(more, 2);
            ++call;
            // Refilled so that the check below covers only the second call.
            std::memset(buffer.data(), 0xEE, buffer.size() * sizeof(TagRecord));
            count = c.firstAsk;
            s = GetIdmData(h, &more, &count, buffer.data());
        }
        if (c.fails) {
            EXPECT_NE(s, READER_OK);
            EXPECT_EQ(count, 0u);
            EXPECT_EQ(more, 0);
            // A failed call writes no record, even from pages that decoded before the inconsistent
            // one.
            EXPECT_EQ(std::memcmp(buffer.data(), untouched.data(), buffer.size() * sizeof(TagRecord)), 0);
        } else {
            ASSERT_EQ(s, READER_OK);
            ASSERT_EQ(count, 300u);
            EXPECT_EQ(more, 0);
            for (uint32_t i = 0; i < count; ++i) ASSERT_TRUE(Same(buffer[i], Expected(Rec(TAG_GEN2_EPC, i)))) << i;
        }
        CloseReader(h);
    }
}

// The reader takes the list at the end; its reply is then late, damaged, cut off, or cut off with
// the link. The call must report what the reader holds. The late reply comes well within the
// questions the library then asks, although the reader answers them only after it.
TEST(IdMatchCommands, ALostEndReplyStillReportsTheListTheReaderTook) {
    // A 400 ms timeout is shorter than the 500 ms fault delay, so the late end reply arrives only
    // after the library has stopped waiting.
    setenv("READER_TIMEOUT_MS", "400", 1);
    const auto list = Epcs(100);
    for (const char *fault : {"late", "badcrc", "truncate", "close"}) {
        SCOPED_TRACE(fault);
        Linked r({"--fault", fault, "--fault-command", std::to_string(proto::kCmdIdmDownloadEnd), "--fault-delay-ms",
                  "500"});
        // A link the reader dropped is connected anew to ask it, and stays usable.
        EXPECT_EQ(SetIdmData(r.handle, 1, 12, uint32_t(list.size()), list.data()), READER_OK);
        // Reading the list back shows the reader holds the new list and the handle still works.
        ExpectList(Upload(r.handle, 2001), list);
    }
    // Unset so the tests that follow run with the library's default timeout.
    unsetenv("READER_TIMEOUT_MS");
}

// After a lost end reply the library asks the end again, then the list's generation: success only
// when the reader holds the list of this download.
TEST(IdMatchCommands, ALostEndReplyIsSettledByAskingTheReader) {
    setenv("READER_TIMEOUT_MS", "300", 1);
    constexpr uint16_t kToken = 0x1234;
    // The status expected when the reader keeps its old list: the device's bad-request code ORed
    // into READER_ERR_DEVICE.
    const auto kKept = ReaderStatus(READER_ERR_DEVICE | unsigned(proto::kDevBadRequest));
    struct Case {
        const char *name;
        int answeredEnd;           // the first end answered done (0 never, 1 the first, 2 the second)
        uint16_t generation;       // of the list the pages come from
        uint32_t total;
        ReaderStatus want;
    } cases[] = {
        {"first end answered", 1, 9, 3, READER_OK},
        {"repeated end answered", 2, 9, 3, READER_OK},
        {"list of this download", 0, kToken, 3, READER_OK},
        {"old list stands", 0, 9, 3, kKept},
        {"another list of this generation", 0, kToken, 4, kKept},
    };
    const auto list = Epcs(3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedReader reader;
        // The begin reply carries the download's token, most significant byte first.
        reader.Answer(proto::kCmdIdmDownloadBegin, {proto::kDevOk, kToken >> 8, kToken & 0xFF});
        reader.Answer(proto::kCmdIdmDownloadPart, {proto::kDevOk});
        int ends = 0;
        reader.Respond(proto::kCmdIdmDownloadEnd, [&](std::span<const uint8_t>) {
            // Only the answeredEnd-th end gets a done reply; every other end gets an empty one.
            return ++ends == c.answeredEnd ? std::vector<uint8_t>{proto::kDevOk} : std::vector<uint8_t>{};
        });
        reader.Respond(proto::kCmdIdmUploadPage, [&](std::span<const uint8_t> req) {
            // Pages of one record from the index asked, carrying this case's generation and total;
            // success needs generation kToken and total 3, the three records sent.
            return ScriptedPage(c.generation, c.total, payload::GetU16(req.data()), payload::GetU16(req.data()), 1);
        });
        ReaderHandle h = 0;
        ASSERT_EQ(OpenReader(&h, PORT_TCPIP, reader.Address().c_str()), READER_OK);
        EXPECT_EQ(SetIdmData(h, 1, 12, uint32_t(list.size()), list.data()), c.want);
        const auto sent = reader.Commands();
        // The end is sent once when the first is answered, else a second time.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), proto::kCmdIdmDownloadEnd), c.answeredEnd == 1 ? 1 : 2);
        // The list is asked for only when no end was answered.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), proto::kCmdIdmUploadPage), c.answeredEnd ? 0 : 1);
        CloseReader(h);
    }
    unsetenv("READER_TIMEOUT_MS");
}

// ---- decoders -----------------------------------------------------------------------------

std::vector<uint8_t> PageBytes(uint16_t generation, uint16_t total, uint16_t first, uint16_t count,
                               std::vector<uint8_t> records) {
    // Unlike ScriptedPage, no status byte: the four 16-bit fields start at offset 0, then the
    // records.
    std::vector<uint8_t> p(idm::kPageHead + records.size());
    payload::PutU16(p.data(), generation);
    payload::PutU16(p.data() + 2, total);
    payload::PutU16(p.data() + 4, first);
    payload::PutU16(p.data() + 6, count);
    std::copy(records.begin(), records.end(), p.begin() + idm::kPageHead);
    return p;
}

std::vector<uint8_t> Wire(std::initializer_list<uint8_t> types) {
    std::vector<uint8_t> out;
    for (uint8_t t : types) {
        out.push_back(t);
        // Each type byte is followed by as many ID bytes as the type uses, each equal to the type.
        out.insert(out.end(), idm::IdBytes(t), t);
    }
    return out;
}

TEST(IdMatchDecoders, PagesThatDoNotAddUpAreRefusedWhole) {
    // The page a continuation is checked against: generation 7 with a total of 5; a null known
    // marks the first page of an upload.
    const idm::Page known{7, 5};
    struct Case {
        const char *name;
        std::vector<uint8_t> reply;
        uint32_t first, most;
        const idm::Page *known;
        ReaderStatus want;
    };
    const idm::Page other{8, 5};
    const idm::Page fewer{7, 4};
    const Case cases[] = {
        {"good page", PageBytes(7, 5, 3, 2, Wire({1, 4})), 3, 2, &known, READER_OK},
        {"last, empty page", PageBytes(7, 5, 5, 0, {}), 5, 2, nullptr, READER_OK},
        {"short head", {0, 7, 0, 5, 0, 3, 0}, 0, 2, nullptr, READER_ERR_FRAME},
        {"another list", PageBytes(7, 5, 3, 2, Wire({1, 4})), 3, 2, &other, ReaderStatus(READER_ERR_DEVICE | unsigned(proto::kDevBusy))},
        {"total changed within the list", PageBytes(7, 5, 3, 2, Wire({1, 4})), 3, 2, &fewer, READER_ERR_FRAME},
        {"page from an earlier record", PageBytes(7, 5, 1, 2, Wire({1, 4})), 3, 2, &known, READER_ERR_FRAME},
        {"page from a later record", PageBytes(7, 5, 4, 1, Wire({1})), 3, 2, nullptr, READER_ERR_FRAME},
        {"list beyond 2001", PageBytes(7, 2002, 0, 1, Wire({4})), 0, 2, nullptr, READER_ERR_TOO_LARGE},
        {"more than asked", PageBytes(7, 5, 0, 3, Wire({1, 4, 6})), 0, 2, nullptr, READER_ERR_TOO_LARGE},
        {"past the list's end", PageBytes(7, 4, 3, 2, Wire({1, 4})), 3, 2, nullptr, READER_ERR_FRAME},
        {"first beyond the list", PageBytes(7, 2, 3, 0, {}), 3, 2, nullptr, READER_ERR_FRAME},
        {"empty page inside the list", PageBytes(7, 5, 3, 0, {}), 3, 2, nullptr, READER_ERR_FRAME},
        {"fewer records than counted", PageBytes(7, 5, 3, 2, Wire({1})), 3, 2, nullptr, READER_ERR_FRAME},
        {"more records than counted", PageBytes(7, 5, 3, 1, Wire({1, 4})), 3, 2, nullptr, READER_ERR_FRAME},
        {"cut inside a record", [] { auto p = PageBytes(7, 5, 3, 2, Wire({1, 4})); p.pop_back(); return p; }(), 3, 2,
         nullptr, READER_ERR_FRAME},
    };
    for (const Case &c : cases) {
        // One sentinel record, so a refused page must neither add records nor clear them.
        std::vector<TagRecord> out(1, Rec(9, 9));
        // 99 in both fields shows whether the decoder wrote the page description; a refused page
        // must leave it.
        idm::Page page{99, 99};
        EXPECT_EQ(idm::DecodePage(c.reply, c.first, c.most, c.known, page, out), c.want) << c.name;
        if (c.want == READER_OK) {
            EXPECT_EQ(page.total, 5u) << c.name;
            EXPECT_EQ(page.generation, 7) << c.name;
        } else {
            EXPECT_EQ(out.size(), 1u) << c.name;
            EXPECT_EQ(page.total, 99u) << c.name;
        }
    }
}

TEST(IdMatchDecoders, AnIdentifiedIdNeverPassesTheBuffer) {
    struct Case {
        const char *name;
        std::vector<uint8_t> reply;
        ReaderStatus want;
    };
    std::vector<uint8_t> longest(31, 0x11);
    longest[0] = 30;
    std::vector<uint8_t> tooLong(32, 0x22);
    tooLong[0] = 31;
    std::vector<uint8_t> huge(256, 0x33);
    huge[0] = 255;
    const Case cases[] = {
        {"12 bytes", {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, READER_OK},
        {"30 bytes", longest, READER_OK},
        {"31 bytes", tooLong, READER_ERR_TOO_LARGE},
        {"255 bytes", huge, READER_ERR_TOO_LARGE},
        {"empty", {}, READER_ERR_FRAME},
        {"no ID", {0}, READER_ERR_FRAME},
        {"fewer bytes than said", {8, 1, 2, 3}, READER_ERR_FRAME},
        {"more bytes than said", {2, 1, 2, 3}, READER_ERR_FRAME},
    };
    for (const Case &c : cases) {
        // Eight spare bytes past READER_IDENTIFY_ONE_BYTES catch any write beyond it.
        uint8_t id[READER_IDENTIFY_ONE_BYTES + 8];
        std::memset(id, 0xEE, sizeof id);
        EXPECT_EQ(idm::DecodeIdentifyOne(c.reply, id), c.want) << c.name;
        const size_t n = c.want == READER_OK ? c.reply[0] : 0;
        for (size_t i = 0; i < sizeof id; ++i) {
            // Expected bytes: on success the ID, then zeros up to READER_IDENTIFY_ONE_BYTES, then
            // the untouched fill; on failure the fill everywhere. For the 12-byte case bytes 0 to
            // 11 are 1 to 12.
            const uint8_t want = i < n ? c.reply[1 + i] : (c.want == READER_OK && i < READER_IDENTIFY_ONE_BYTES ? 0 : 0xEE);
            ASSERT_EQ(id[i], want) << c.name << " byte " << i;
        }
    }
}

}  // namespace
