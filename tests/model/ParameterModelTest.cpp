/*
 * Tests the simulated reader's 256-byte parameter memory through GetParameter and SetParameter:
 * factory values, range checks, the reader number and rate code that wait for Reboot, and saving
 * to a state file. The state layout is the memory followed by the SetBaudRate rate code at offset
 * 256. A model built with Options::stateFile loads that file if it exists and rewrites it on each
 * set. It refuses anything else at that path with a runtime_error naming it. The StateFolder
 * fixture gives each test its own temporary folder and lists what is left in it, so tests can show
 * that no stray file remains.
 */
#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "ModelHarness.h"
#include "ParameterMemory.h"

using modeltest::Harness;

namespace {

namespace fs = std::filesystem;

// A fresh folder per test for state files.
class StateFolder : public testing::Test {
protected:
    // mkdtemp replaces the XXXXXX of the writable array in place and creates the folder, returning
    // nullptr on failure.
    void SetUp() override {
        char tmpl[] = "/tmp/reader-state-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    // Removes the folder and everything a test left in it.
    void TearDown() override { fs::remove_all(dir_); }
    // Options pointing at params.bin in the fresh folder. The file does not exist until a model
    // writes it.
    sim::Options State() const {
        sim::Options o;
        o.stateFile = (dir_ / "params.bin").string();
        return o;
    }
    // Sorted so listings compare equal whatever order the directory yields.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

// Checks that a reply succeeded but returns its data either way, so a failure still gives a vector
// to compare.
std::vector<uint8_t> Bytes(const sim::Reply &r) {
    EXPECT_EQ(r.status, proto::kDevOk);
    return r.data;
}

// Each value is read with the length of its expected bytes. Two- and four-byte values are
// big-endian: 0x0F,0xA1 is 4001 and 0x27,0x10 is 10000.
TEST(ParameterModel, FactoryValuesAreWhatThePagesShowAsDefaults) {
    Harness h;
    struct Case {
        uint32_t address;
        std::vector<uint8_t> value;
        const char *what;
    } cases[] = {
        {24, {0x0F, 0xA1}, "port 4001"},
        {16, {255, 255, 255, 0}, "subnet"},
        {6, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "MAC"},
        {3, {2}, "client mode off"},
        {30, {0x27, 0x10}, "client port 10000"},
        {128, {1}, "work mode"},
        {129, {10}, "timer interval"},
        {141, {1}, "pre-compare"},
        {147, {1}, "flush time on"},
        {148, {0, 8}, "flush time"},
        {146, {10}, "trigger delay"},
        {84, {0xFF, 0xFF}, "off-line interval"},
        {150, {1}, "single tag"},
        {179, {6}, "feature length"},
        {80, {0x17, 0x70}, "start frequency 92000"},
        {82, {20}, "frequency interval"},
        {83, {20}, "frequency points"},
        {161, {30}, "hop interval"},
        {192, {15}, "channel 1 power"},
        {240, {15}, "channel 4 power"},
        {66, {4}, "TID length"},
        {69, {0, 20}, "output interval"},
        {71, {0x60}, "frame parts"},
        {65, {0x08}, "ID window"},
        {72, {0xFF, 0xFF, 0xFF, 0xFF}, "no preamble"},
        {135, {1}, "Wiegand 26"},
        {139, {10}, "Wiegand interval"},
        {136, {8}, "pulse width"},
        {137, {12}, "pulse period"},
        {140, {1}, "ID buffered"},
        {155, {20}, "relay 1 delay"},
        {186, {10}, "ID match interval"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Bytes(h.GetParam(c.address, static_cast<uint8_t>(c.value.size()))), c.value);
    }
}

// A range is valid when the length is at least 1 and address plus length is at most 256. So 1+255
// passes while 2+255 and 255+2 fail, and 0xFFFFFFFF+2 must fail rather than wrap. A zero length is
// a range error here, unlike an ISO read.
TEST(ParameterModel, RangesThatLeaveTheMemoryAreRefused) {
    Harness h;
    struct Case {
        uint32_t address;
        uint8_t length;
        uint8_t status;
    } cases[] = {
        {0, 255, proto::kDevOk},          {255, 1, proto::kDevOk},          {1, 255, proto::kDevOk},
        {255, 2, proto::kDevMemoryRange}, {256, 1, proto::kDevMemoryRange}, {2, 255, proto::kDevMemoryRange},
        {0x100000000ull - 1, 2, proto::kDevMemoryRange},                    {10, 0, proto::kDevMemoryRange},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.address << "+" << int(c.length));
        const auto get = h.GetParam(c.address, c.length);
        EXPECT_EQ(get.status, c.status);
        if (c.status == proto::kDevOk) {
            EXPECT_EQ(get.data.size(), c.length);
        }
        // The snapshot shows that a refused set writes none of its bytes.
        const auto before = h.model.Get<sim::ParameterModule>().Bytes();
        EXPECT_EQ(h.SetParam(c.address, std::vector<uint8_t>(c.length, 0x5A)).status, c.status);
        if (c.status != proto::kDevOk) {
            EXPECT_EQ(h.model.Get<sim::ParameterModule>().Bytes(), before);
        }
    }
    // A length byte that disagrees with the bytes sent is a malformed request.
    EXPECT_EQ(h.Call(proto::kCmdSetParameter, {0, 0, 0, 10, 2, 0xAA}).status, proto::kDevBadRequest);
    EXPECT_EQ(h.Call(proto::kCmdGetParameter, {0, 0, 10, 1}).status, proto::kDevBadRequest);
}

TEST(ParameterModel, WrittenBytesAreReadBackAndLeaveTheirNeighbours) {
    Harness h;
    ASSERT_EQ(h.SetParam(180, {1, 2, 3}).status, proto::kDevOk);
    // Byte 179 keeps its factory 6, and bytes 183 and 184 stay zero around the written 1, 2, 3.
    EXPECT_EQ(Bytes(h.GetParam(179, 6)), (std::vector<uint8_t>{6, 1, 2, 3, 0, 0}));
}

// Parameter 100 and the SetBaudRate code are stored at once but only take effect at Reboot. Before
// it the reader still answers to number 1 on rate code 0; after it, only to 7 on code 3.
TEST(ParameterModel, ReaderNumberAndSerialRateChangeAtTheNextReset) {
    Harness h;
    EXPECT_EQ(h.model.ReaderNumber(), 1);
    ASSERT_EQ(h.SetParam(100, {7}).status, proto::kDevOk);
    ASSERT_EQ(h.Call(proto::kCmdSetBaudRate, {3}).status, proto::kDevOk);
    EXPECT_EQ(h.model.ReaderNumber(), 1);
    EXPECT_FALSE(h.model.Addressed(7));
    EXPECT_EQ(h.model.ActiveBaudCode(), 0);
    h.model.Reboot();
    EXPECT_EQ(h.model.ReaderNumber(), 7);
    EXPECT_TRUE(h.model.Addressed(7));
    EXPECT_FALSE(h.model.Addressed(1));
    EXPECT_EQ(h.model.ActiveBaudCode(), 3);
}

// Address 131 is the operator's RS-485 rate setting: the link rate of SetBaudRate is kept apart.
TEST(ParameterModel, SetBaudRateAndParameter131LeaveEachOtherAlone) {
    // SetBaudRate with code 0 leaves byte 131 at 4. After Reboot, neither the active rate nor
    // SerialRateCode takes byte 131's new value of 2.
    Harness h;
    ASSERT_EQ(h.SetParam(131, {4}).status, proto::kDevOk);
    ASSERT_EQ(h.Call(proto::kCmdSetBaudRate, {0}).status, proto::kDevOk);
    EXPECT_EQ(Bytes(h.GetParam(131, 1)), std::vector<uint8_t>{4});
    ASSERT_EQ(h.SetParam(131, {2}).status, proto::kDevOk);
    h.model.Reboot();
    EXPECT_EQ(h.model.ActiveBaudCode(), 0);
    EXPECT_EQ(h.model.Get<sim::ParameterModule>().SerialRateCode(), 0);
}

TEST_F(StateFolder, SettingsSurviveARestartOnTheSameFile) {
    {
        // The inner scope destroys the model before the file is examined.
        Harness h(State());
        ASSERT_EQ(h.SetParam(24, {0x13, 0x88}).status, proto::kDevOk);
        ASSERT_EQ(h.SetParam(100, {4}).status, proto::kDevOk);
    }
    // After the sets, the file is exactly the full state size.
    EXPECT_EQ(fs::file_size(dir_ / "params.bin"), sim::kStateBytes);
    EXPECT_EQ(Entries(), std::vector<std::string>{"params.bin"}) << "no temporary file is left behind";
    Harness again(State());
    EXPECT_EQ(Bytes(again.GetParam(24, 2)), (std::vector<uint8_t>{0x13, 0x88}));
    // The reader number from byte 100 applies as soon as a model starts from the file, without a
    // Reboot.
    EXPECT_EQ(again.model.ReaderNumber(), 4);
}

TEST_F(StateFolder, TheRateCodeOfSetBaudRateIsKeptBesideTheMemoryAndSurvivesARestart) {
    {
        Harness h(State());
        ASSERT_EQ(h.SetParam(131, {4}).status, proto::kDevOk);
        ASSERT_EQ(h.Call(proto::kCmdSetBaudRate, {2}).status, proto::kDevOk);
        EXPECT_EQ(Bytes(h.GetParam(131, 1)), std::vector<uint8_t>{4});
        EXPECT_EQ(h.model.ActiveBaudCode(), 0);
        h.model.Reboot();
        EXPECT_EQ(h.model.ActiveBaudCode(), 2);
    }
    std::ifstream in(dir_ / "params.bin", std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), sim::kStateBytes);
    // Byte 131 keeps the parameter and byte 256, past the memory, keeps the rate code. A new model
    // starts with that code already active.
    EXPECT_EQ(file[131], 4);
    EXPECT_EQ(file[256], 2);
    Harness again(State());
    EXPECT_EQ(again.model.ActiveBaudCode(), 2);
    EXPECT_EQ(Bytes(again.GetParam(131, 1)), std::vector<uint8_t>{4});
}

// A 256-byte file, the memory without a rate code, is accepted. Byte 100 still sets the reader
// number, and the code falls back to 0.
TEST_F(StateFolder, AStateFileWithoutARateCodeIsReadAsRateCodeZero) {
    {
        std::ofstream out(dir_ / "params.bin", std::ios::binary);
        std::vector<char> memory(256, 0);
        memory[100] = 3;
        memory[131] = 4;
        out.write(memory.data(), std::streamsize(memory.size()));
    }
    Harness h(State());
    EXPECT_EQ(h.model.ReaderNumber(), 3);
    EXPECT_EQ(h.model.ActiveBaudCode(), 0);
    EXPECT_EQ(Bytes(h.GetParam(131, 1)), std::vector<uint8_t>{4});
}

// Starting without the file loads the factory values and creates nothing.
TEST_F(StateFolder, NoFileMeansFactoryValuesAndNothingWrittenUntilASet) {
    Harness h(State());
    EXPECT_EQ(h.model.Get<sim::ParameterModule>().Bytes(), sim::FactoryParameters());
    EXPECT_TRUE(Entries().empty());
}

// Anything but a regular file in the state layout stops the reader at once, naming the file.
TEST_F(StateFolder, AnythingButAStateFileIsRefusedAtStartByName) {
    auto write = [&](const fs::path &p, std::vector<char> bytes) {
        std::ofstream out(p, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    };
    // A file of full state length with rate code 5 at offset 256.
    std::vector<char> badRate(sim::kStateBytes, 0);
    badRate[256] = 5;
    struct Case {
        const char *what;
        std::function<fs::path()> make;
        const char *says;
    };
    // Each case builds its path only when called, so one folder serves all. A link to a device is
    // refused like the device itself, and a 2- or 258-byte file is refused naming its size.
    const Case cases[] = {
        {"a FIFO", [&] { ::mkfifo((dir_ / "fifo").c_str(), 0600); return dir_ / "fifo"; }, "not a regular file"},
        {"a device", [] { return fs::path("/dev/zero"); }, "not a regular file"},
        {"a link to a device", [&] { fs::create_symlink("/dev/null", dir_ / "null"); return dir_ / "null"; }, "not a regular file"},
        {"a directory", [&] { fs::create_directory(dir_ / "folder"); return dir_ / "folder"; }, "is a directory"},
        {"too short", [&] { write(dir_ / "short.bin", {'s', 'h'}); return dir_ / "short.bin"; }, "holds 2 bytes"},
        {"too long", [&] { write(dir_ / "long.bin", std::vector<char>(258)); return dir_ / "long.bin"; }, "holds 258 bytes"},
        {"an unknown rate code", [&] { write(dir_ / "rate.bin", badRate); return dir_ / "rate.bin"; }, "rate code 5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sim::Options o;
        o.stateFile = c.make().string();
        // The constructor must throw, with a message containing both the path and the reason.
        try {
            sim::ReaderModel model(o);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error &e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(o.stateFile), std::string::npos) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
    }
}

TEST_F(StateFolder, AWriteKeepsTheFilesModeAndGoesThroughASymlink) {
    fs::create_directory(dir_ / "real");
    const fs::path target = dir_ / "real" / "state.bin";
    {
        Harness h(sim::Options{.stateFile = target.string()});
        ASSERT_EQ(h.SetParam(24, {1, 2}).status, proto::kDevOk);
    }
    // umask can only be read by setting it, so it is set to 0 and restored at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A file the model creates gets 0666 less the umask.
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0666 & ~mask)) << "a new file follows the umask";
    fs::permissions(target, fs::perms(0640));
    // The target is set to 0640 and then reached through a link. A save must replace the target's
    // contents, keep its 0640 mode and leave the link a link.
    fs::create_symlink(target, dir_ / "params.bin");
    {
        Harness h(State());
        EXPECT_EQ(Bytes(h.GetParam(24, 2)), (std::vector<uint8_t>{1, 2}));
        ASSERT_EQ(h.SetParam(24, {3, 4}).status, proto::kDevOk);
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / "params.bin"));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    Harness again(sim::Options{.stateFile = target.string()});
    EXPECT_EQ(Bytes(again.GetParam(24, 2)), (std::vector<uint8_t>{3, 4}));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"params.bin", "real"})) << "nothing left beside the link";
}

TEST_F(StateFolder, AFailedSaveFailsTheWriteAndKeepsTheMemory) {
    sim::Options o;
    // The folder does not exist, so saving fails. The set reports an error and the memory keeps
    // the factory bytes 0x0F, 0xA1.
    o.stateFile = (dir_ / "missing-folder" / "params.bin").string();
    Harness h(o);
    EXPECT_NE(h.SetParam(24, {1, 2}).status, proto::kDevOk);
    EXPECT_EQ(Bytes(h.GetParam(24, 2)), (std::vector<uint8_t>{0x0F, 0xA1}));
}

// A forked child sets the same four bytes in a loop with a rising value, while the parent kills it
// at an arbitrary moment. Whichever write the kill interrupts, the file must keep its full size
// and four matching bytes.
TEST_F(StateFolder, AKillDuringWritesNeverLeavesATornFile) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        Harness h(State());
        for (uint8_t v = 1;; ++v) {
            // Each write keeps four equal bytes: a torn file would show two values.
            if (h.SetParam(200, {v, v, v, v}).status != proto::kDevOk) ::_exit(1);
            // After 20 writes the child signals that the file exists. The (void)! discards write's
            // result without a warning, and _exit on a failed set leaves the child without running
            // the test framework's exit handling.
            if (v == 20) (void)!::write(ready[1], "r", 1);
        }
    }
    ::close(ready[1]);
    char c;
    // Blocks until the child's signal, so the kill lands inside the write loop.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    // waitpid reaps the child, so it cannot write once the checks begin.
    int status = 0;
    ::waitpid(child, &status, 0);

    ASSERT_EQ(fs::file_size(dir_ / "params.bin"), sim::kStateBytes);
    // Opening a new model on the file removes any temporary file the killed writer left.
    Harness after(State());
    EXPECT_EQ(Entries(), std::vector<std::string>{"params.bin"}) << "a temporary file of the killed writer is swept";
    const auto v = Bytes(after.GetParam(200, 4));
    EXPECT_NE(v[0], 0);
    EXPECT_EQ(v, std::vector<uint8_t>(4, v[0]));
}

}  // namespace
