/*
 * Covers the reader's 256-byte parameter memory through GetParameter and SetParameter against
 * reader-sim. Values persist across a reset and a simulator restart when a state file is given,
 * and revert to factory values without one. A reader number written to the parameters becomes the
 * station the reader answers to after a reset. Ranges that would leave the memory are refused. A
 * second group checks that the simulator fails at start on a state file or scenario it cannot use.
 */
#include <array>
#include <fstream>
#include <stdexcept>

#include "CommandsHarness.h"

using cmdtest::Linked;

namespace {

// Failures are recorded with EXPECT rather than aborting, so a test can compare the returned bytes
// and carry on.
std::vector<uint8_t> Get(ReaderHandle h, uint32_t address, uint8_t length) {
    std::vector<uint8_t> buf(length);
    EXPECT_EQ(GetParameter(h, address, length, buf.data()), READER_OK);
    return buf;
}

// The port at address 24 is stored big-endian. The factory 0x0FA1 is 4001, and the new 0x1F90 is
// 8080. A reset and then a full restart must both keep the new value, because the state file holds
// it.
TEST(ParameterCommands, ValueSurvivesAResetAndARestartOnTheSameStateFile) {
    test::TempDir dir;
    Linked r({"--state", dir / "params.bin", "--reset-delay-ms", "20"});
    EXPECT_EQ(Get(r.handle, 24, 2), (std::vector<uint8_t>{0x0F, 0xA1})) << "factory port 4001";
    const uint8_t port[2] = {0x1F, 0x90};
    ASSERT_EQ(SetParameter(r.handle, 24, 2, port), READER_OK);
    const uint8_t ident[6] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01};
    ASSERT_EQ(SetParameter(r.handle, 180, 6, ident), READER_OK);

    ASSERT_EQ(ResetReader(r.handle), READER_OK);
    r.Reopen();
    EXPECT_EQ(Get(r.handle, 24, 2), (std::vector<uint8_t>{0x1F, 0x90}));

    r.sim.Restart();
    r.Reopen();
    EXPECT_EQ(Get(r.handle, 24, 2), (std::vector<uint8_t>{0x1F, 0x90}));
    EXPECT_EQ(Get(r.handle, 180, 6), std::vector<uint8_t>(ident, ident + 6));
}

TEST(ParameterCommands, WithoutAStateFileARestartBringsBackTheFactoryValues) {
    Linked r;
    const uint8_t mode = 3;
    ASSERT_EQ(SetParameter(r.handle, 128, 1, &mode), READER_OK);
    EXPECT_EQ(Get(r.handle, 128, 1), std::vector<uint8_t>{3});
    r.sim.Restart();
    r.Reopen();
    // Without a state file the restart brings back the factory value 1 at address 128, dropping
    // the 3 just set.
    EXPECT_EQ(Get(r.handle, 128, 1), std::vector<uint8_t>{1});
}

TEST(ParameterCommands, ReaderNumberIsTheStationAfterTheReset) {
    Linked r({"--reset-delay-ms", "20"});
    const uint8_t number = 6;
    ASSERT_EQ(SetParameter(r.handle, 100, 1, &number), READER_OK);
    ASSERT_EQ(ResetReader(r.handle), READER_OK);
    r.Reopen();
    // After the reset, the reader is addressed as station 6. The selection is restored to
    // STATION_ANY straight after the call and before any check, so later calls are not sent to
    // station 6.
    SelectStation(6);
    uint8_t read = 0;
    const ReaderStatus s = GetParameter(r.handle, 100, 1, &read);
    SelectStation(STATION_ANY);
    EXPECT_EQ(s, READER_OK);
    EXPECT_EQ(read, 6);
}

TEST(ParameterCommands, RangesLeavingTheMemoryFailAndLeaveTheBuffer) {
    Linked r;
    std::array<uint8_t, 8> buf;
    buf.fill(0xC3);
    struct Case {
        uint32_t address;
        uint8_t length;
    } cases[] = {{255, 2}, {256, 1}, {0xFFFFFFFFu, 1}, {0x100000000ull - 2, 4}, {250, 7}, {10, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.address << "+" << int(c.length));
        EXPECT_NE(GetParameter(r.handle, c.address, c.length, buf.data()), READER_OK);
        EXPECT_NE(SetParameter(r.handle, c.address, c.length, buf.data()), READER_OK);
    }
    for (uint8_t b : buf) EXPECT_EQ(b, 0xC3);
    // Byte 255 is the last one that may be read.
    EXPECT_EQ(Get(r.handle, 255, 1).size(), 1u);
    EXPECT_NE(GetParameter(r.handle, 0, 1, nullptr), READER_OK);
    EXPECT_NE(SetParameter(r.handle, 0, 1, nullptr), READER_OK);
}

}  // namespace

namespace {

// SimProcess throws std::runtime_error when the simulator will not start. The causes here are a
// state file that is not 256 bytes, a 2-byte EPC in a scenario, and a scenario file that does not
// exist.
TEST(ReaderSimStart, AStateFileOrScenarioItCannotUseStopsItAtStart) {
    test::TempDir dir;
    {
        std::ofstream(dir / "short.bin") << "not 256 bytes";
        std::ofstream(dir / "bad.json") << R"({"tags": [{"kind": "gen2", "epc": "0102"}]})";
    }
    EXPECT_THROW(test::SimProcess({"--state", dir / "short.bin"}), std::runtime_error);
    EXPECT_THROW(test::SimProcess({"--scenario", dir / "bad.json"}), std::runtime_error);
    EXPECT_THROW(test::SimProcess({"--scenario", dir / "missing.json"}), std::runtime_error);
}

}  // namespace
