/*
 * Drives the simulated reader's identification commands through Harness::Identify, which checks
 * the status and decodes the reply the way the library does. A default Harness answers three tags
 * of each kind, and WithTags builds a Gen2-only field whose content depends only on its seed. The
 * tests check ID widths and antennas, and the order in which multiple mode walks a large field
 * from call to call. They also cover variable word counts, the status each refused request
 * reports, a TID-length parameter that waits for Reboot, and the wire size of a full reply.
 */
#include <set>

#include "ModelHarness.h"
#include "TagField.h"

using modeltest::Harness;
using modeltest::Id;
using modeltest::WithTags;

namespace {

// The ID the default field's first Gen2 tag reports in EPC mode. A six-word variable EPC read
// returns the same bytes, because that tag's EPC is 12 bytes.
const std::vector<uint8_t> kEpc1 = {0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0x00, 0x00, 0x00, 0x01};

// Each identify request is only the tag-type byte. In the default field the third EPC tag carries
// a 16-byte EPC and the first two carry 12.
TEST(IdentifyModel, DefaultFieldAnswersEachKindWithItsIdWidth) {
    Harness h;
    struct Case {
        uint8_t type;
        size_t tags;
        std::vector<size_t> idLengths;
    } cases[] = {
        {TAG_ISO18000_6B, 3, {8, 8, 8}},
        {TAG_GEN2_EPC, 3, {12, 12, 16}},
        {TAG_GEN2_TID, 3, {8, 8, 8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        const auto many = h.Identify(proto::kCmdIdentifyMultiple, {c.type});
        ASSERT_EQ(many.size(), c.tags);
        for (size_t i = 0; i < many.size(); ++i) {
            EXPECT_EQ(many[i].type, c.type);
            EXPECT_EQ(many[i].idLength, c.idLengths[i]);
            EXPECT_GE(many[i].antenna, 1);
            EXPECT_LE(many[i].antenna, 4);
        }
        // Single mode reports the tag that leads the multiple reply.
        const auto one = h.Identify(proto::kCmdIdentifySingle, {c.type});
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(Id(one[0]), Id(many[0]));
    }
    // The default field is fixed, so its first EPC can be compared byte for byte.
    EXPECT_EQ(Id(h.Identify(proto::kCmdIdentifySingle, {TAG_GEN2_EPC})[0]), kEpc1);
}

// Each call returns 100 of the 250 tags. Call one gives tags 1 to 100 and call two gives 101 to
// 200. Call three gives 201 to 250 and then 1 to 50 again, which the last loop checks as seen[i]
// against seen[i - 250].
TEST(IdentifyModel, MultipleModeGoesRoundALargeFieldCallByCall) {
    Harness h(WithTags(250));
    std::vector<std::vector<uint8_t>> seen;
    for (int call = 0; call < 3; ++call) {
        const auto records = h.Identify(proto::kCmdIdentifyMultiple, {TAG_GEN2_EPC});
        ASSERT_EQ(records.size(), 100u);
        for (const auto &r : records) seen.push_back(Id(r));
    }
    // 300 sightings: every one of the 250 tags, then the round starts over.
    const std::set<std::vector<uint8_t>> distinct(seen.begin(), seen.end());
    EXPECT_EQ(distinct.size(), 250u);
    for (size_t i = 250; i < 300; ++i) EXPECT_EQ(seen[i], seen[i - 250]);
}

TEST(IdentifyModel, GeneratedFieldIsReproducibleFromItsSeed) {
    // Seed 7 must rebuild identical EPC banks, TIDs and antennas, and seed 8 must change at least
    // one EPC bank.
    const auto a = sim::TagField::Generate(50, 7), b = sim::TagField::Generate(50, 7), c = sim::TagField::Generate(50, 8);
    ASSERT_EQ(a.gen2.size(), 50u);
    EXPECT_TRUE(a.iso.empty());
    bool differs = false;
    std::set<std::vector<uint8_t>> tids;
    for (size_t i = 0; i < 50; ++i) {
        EXPECT_EQ(a.gen2[i].epcBank, b.gen2[i].epcBank);
        EXPECT_EQ(a.gen2[i].tid, b.gen2[i].tid);
        EXPECT_EQ(a.gen2[i].antenna, b.gen2[i].antenna);
        // EpcWords counts 16-bit words, so six words is a 12-byte EPC.
        EXPECT_EQ(a.gen2[i].EpcWords(), 6);
        differs = differs || a.gen2[i].epcBank != c.gen2[i].epcBank;
        // The set reaches 50 only if the first 8 TID bytes, four words, differ for every tag.
        tids.insert(std::vector<uint8_t>(a.gen2[i].tid.begin(), a.gen2[i].tid.begin() + 8));
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(tids.size(), 50u) << "the first four TID words tell the tags apart";
}

TEST(IdentifyModel, EmptyFieldAnswersNoRecords) {
    Harness h(WithTags(0));
    for (uint8_t cmd : {proto::kCmdIdentifySingle, proto::kCmdIdentifyMultiple})
        for (uint8_t type : {TAG_ISO18000_6B, TAG_GEN2_EPC, TAG_GEN2_TID}) EXPECT_TRUE(h.Identify(cmd, {type}).empty());
}

// The variable commands add a word-count byte, and an ID is two bytes per word. For example, 8 EPC
// words give 16 bytes, 12 TID words give 24, and 4 TID words give the first 8 bytes of that same
// TID.
TEST(IdentifyModel, VarCallsAnswerTheWordLengthAskedFor) {
    Harness h;
    const auto epc8 = h.Identify(proto::kCmdIdentifyMultipleVar, {TAG_GEN2_EPC, 8});
    ASSERT_EQ(epc8.size(), 3u);
    for (const auto &r : epc8) EXPECT_EQ(r.idLength, 16);
    // Six words of a 12-byte EPC are the EPC itself.
    EXPECT_EQ(Id(h.Identify(proto::kCmdIdentifySingleVar, {TAG_GEN2_EPC, 6})[0]), kEpc1);
    const auto tid12 = h.Identify(proto::kCmdIdentifySingleVar, {TAG_GEN2_TID, 12});
    ASSERT_EQ(tid12.size(), 1u);
    EXPECT_EQ(tid12[0].idLength, 24);
    const auto tid4 = h.Identify(proto::kCmdIdentifySingleVar, {TAG_GEN2_TID, 4});
    EXPECT_EQ(Id(tid4[0]), std::vector<uint8_t>(tid12[0].id, tid12[0].id + 8));
}

// A TID word count of 13 is well formed but goes past the TID the tag holds, so it reports a
// memory-range status. The malformed cases are word counts of 0 and 16, a word count for an ISO
// tag, an extra byte, or no byte at all.
TEST(IdentifyModel, RefusesRequestsOutsideItsRange) {
    Harness h;
    struct Case {
        uint8_t command;
        std::vector<uint8_t> request;
        uint8_t status;
    } cases[] = {
        {proto::kCmdIdentifyMultiple, {2}, proto::kDevBadRequest},
        {proto::kCmdIdentifyMultiple, {}, proto::kDevBadRequest},
        {proto::kCmdIdentifySingle, {4, 6}, proto::kDevBadRequest},
        {proto::kCmdIdentifyMultipleVar, {TAG_GEN2_EPC, 0}, proto::kDevBadRequest},
        {proto::kCmdIdentifyMultipleVar, {TAG_GEN2_EPC, 16}, proto::kDevBadRequest},
        {proto::kCmdIdentifyMultipleVar, {TAG_ISO18000_6B, 4}, proto::kDevBadRequest},
        {proto::kCmdIdentifySingleVar, {TAG_GEN2_TID, 13}, proto::kDevMemoryRange},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.request));
        EXPECT_EQ(h.Call(c.command, c.request).status, c.status);
    }
}

// Parameter 66 holds the TID length in words. The default 4 words (8 bytes) stays in force until
// Reboot, after which the 7 written words give 14 bytes.
TEST(IdentifyModel, TidLengthSettingTakesEffectAtTheNextReset) {
    Harness h;
    ASSERT_EQ(h.SetParam(66, {7}).status, proto::kDevOk);
    EXPECT_EQ(h.Identify(proto::kCmdIdentifySingle, {TAG_GEN2_TID})[0].idLength, 8);
    h.model.Reboot();
    EXPECT_EQ(h.Identify(proto::kCmdIdentifySingle, {TAG_GEN2_TID})[0].idLength, 14);
}

// The payload is the status byte followed by the reply data, whose first byte is the record count.
// The 1600-byte limit is 100 records at 16 bytes each.
TEST(IdentifyModel, HundredEpcRecordsCostAtMostSixteenWireBytesEach) {
    Harness h(WithTags(100));
    const sim::Reply r = h.Call(proto::kCmdIdentifyMultiple, {TAG_GEN2_EPC});
    ASSERT_EQ(r.status, proto::kDevOk);
    ASSERT_EQ(r.data[0], 100);
    std::vector<uint8_t> payload{r.status};
    payload.insert(payload.end(), r.data.begin(), r.data.end());
    std::vector<uint8_t> frame;
    ASSERT_TRUE(proto::Encode(1, 1, proto::kCmdIdentifyMultiple | proto::kReplyFlag, payload, frame));
    EXPECT_LE(frame.size(), 1600u);
}

}  // namespace
