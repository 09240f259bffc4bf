/*
 * Tests that turn scenario JSON into a tag field. TagField::FromScenarioText puts the "tags" array
 * into separate gen2 and iso lists, keeping file order within each kind. Bad input throws
 * std::runtime_error, and the message names the tag at fault. A ReaderModel whose Options carry a
 * scenarioFile loads that file when it is built, so both tag kinds then answer an identify.
 */
#include <filesystem>
#include <fstream>

#include "ModelHarness.h"
#include "TagField.h"

using modeltest::Harness;
using modeltest::Id;

namespace {

// The third entry gives no antenna, so the default of 1 applies. It does give a TID, and that TID
// must differ from whatever TID the first Gen2 tag ends up with.
TEST(Scenario, TagsComeFromTheFileInItsOrder) {
    const auto f = sim::TagField::FromScenarioText(R"({"tags": [
        {"kind": "gen2", "antenna": 2, "epc": "E2000000000000000000ABCD", "user": "0102",
         "accessPassword": "12345678"},
        {"kind": "iso6b", "antenna": 4, "uid": "E0 04 01 00 00 00 00 07"},
        {"kind": "gen2", "epc": "300000000000000000000000000000000001", "tid": "E2801105AABBCCDD"}
    ]})");
    ASSERT_EQ(f.gen2.size(), 2u);
    ASSERT_EQ(f.iso.size(), 1u);
    EXPECT_EQ(f.gen2[0].antenna, 2);
    // 24 hex digits are 12 bytes, which is 6 words. The second Gen2 EPC has 36 digits, which is 18
    // bytes or 9 words.
    EXPECT_EQ(f.gen2[0].EpcWords(), 6);
    EXPECT_EQ(f.gen2[0].Epc()[11], 0xCD);
    EXPECT_EQ(f.gen2[0].user[1], 0x02);
    // The hex text "12345678" reads as one big-endian 32-bit value.
    EXPECT_EQ(f.gen2[0].AccessPassword(), 0x12345678u);
    EXPECT_EQ(f.gen2[1].antenna, 1) << "antenna 1 unless the file says";
    EXPECT_EQ(f.gen2[1].EpcWords(), 9);
    EXPECT_EQ(f.gen2[1].tid[7], 0xDD);
    EXPECT_NE(f.gen2[0].tid, f.gen2[1].tid);
    EXPECT_EQ(f.iso[0].antenna, 4);
    // UID hex may be split by spaces. The eighth byte here is 07.
    EXPECT_EQ(f.iso[0].Uid()[7], 7);
}

// A case passes when its fragment appears anywhere in the exception text. Tags are counted from 1.
// An 11-byte EPC is not a whole number of words, and 32 bytes are 16 words, so both fail. In the
// iso case the first UID has only 4 bytes, and the error names tag 1 even though tag 2 is also
// bad.
TEST(Scenario, MistakesAreRefusedWithTheTagNamed) {
    struct Case {
        const char *json;
        const char *message;
    } cases[] = {
        {"[1]", "\"tags\" array"},
        {"{\"tags\": [", "not valid JSON"},
        {R"({"tags": [{"kind": "gen2", "epc": "0102030405060708090A0B"}]})", "tag 1: epc must be 6 to 15 words"},
        {R"({"tags": [{"kind": "gen2", "epc": "0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20"}]})",
         "tag 1: epc must be 6 to 15 words"},
        {R"({"tags": [{"kind": "iso6b", "uid": "E0040100"}, {"kind": "iso6b", "uid": "E00401000000000G"}]})", "tag 1: uid must be 8"},
        {R"({"tags": [{"kind": "gen2", "epc": "0102030405060708090A0B0C", "antenna": 5}]})", "antenna must be 1 to 4"},
        {R"({"tags": [{"kind": "gen2", "epc": "0102030405060708090A0B0C", "user": "1"}]})", "odd number"},
        {R"({"tags": [{"kind": "gen2", "epc": "0102030405060708090A0B0C", "accessPassword": "1234"}]})", "8 hex digits"},
        {R"({"tags": [{"kind": "hf"}]})", "unknown kind"},
        {R"({"tags": [{"kind": "gen2", "epc": 12}]})", "hex string"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        try {
            (void)sim::TagField::FromScenarioText(c.json);
            // Reaching this line means the text was accepted, which no case allows.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Scenario, TheExampleFileLoadsIntoTheReader) {
    sim::Options o;
    o.scenarioFile = SCENARIO_EXAMPLE;
    Harness h(o);
    // A non-empty result for each tag type shows the example file held tags of both kinds.
    EXPECT_FALSE(h.Identify(proto::kCmdIdentifyMultiple, {TAG_GEN2_EPC}).empty());
    EXPECT_FALSE(h.Identify(proto::kCmdIdentifyMultiple, {TAG_ISO18000_6B}).empty());
    o.scenarioFile = "/nonexistent/scenario.json";
    // A missing file is refused while the model is being constructed.
    EXPECT_THROW(sim::ReaderModel{o}, std::runtime_error);
}

}  // namespace
