// The link calls of the real library against reader-sim.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "LinkHarness.h"

namespace linktest {
namespace {

// The version the default simulator reports; Same compares all four bytes.
const VersionRecord kSimFirmware = {{2, 6, 0, 3}};
const VersionRecord kSdk = {{1, 0, 0, 1}};

bool Same(const VersionRecord &a, const VersionRecord &b) { return std::memcmp(a.bytes, b.bytes, 4) == 0; }

// Opens again until the reader is back after a reset, within a few seconds.
ReaderStatus OpenWhenBack(const test::SimProcess &sim, Via via, ReaderHandle &handle) {
    ReaderStatus s = READER_ERR_OPEN;
    for (Stopwatch w; w.Ms() < 5000;) {
        s = Open(sim, via, handle);
        // An open alone does not show the reader is back: its link test must answer too, and a
        // handle that fails that is closed before the next try, so no handle leaks across the 20
        // ms retries.
        if (s == READER_OK && StopRFwork(handle) == READER_OK) return READER_OK;
        if (s == READER_OK) CloseReader(handle);
        usleep(20 * 1000);
    }
    // When the last open worked but the reader never answered, TIMEOUT is returned instead of OK,
    // so the caller's assertion still fails.
    return s == READER_OK ? ReaderStatus(READER_ERR_TIMEOUT) : s;
}

class LinkSequence : public LinkEnv, public ::testing::WithParamInterface<Via> {};

TEST_P(LinkSequence, ConnectsTestsReadsBothVersionsAndCloses) {
    test::TempDir dir;
    test::SimProcess sim(SimArgs(GetParam(), dir));
    ReaderHandle h = 0;
    ASSERT_EQ(Open(sim, GetParam(), h), READER_OK);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(StopRFwork(h), READER_OK);
    VersionRecord v{};
    EXPECT_EQ(GetFirmwareVersion(h, &v), READER_OK);
    EXPECT_TRUE(Same(v, kSimFirmware));
    EXPECT_EQ(GetSdkVersion(h, &v), READER_OK);
    EXPECT_TRUE(Same(v, kSdk));
    EXPECT_EQ(SetBaudRate(h, 0), READER_OK);
    EXPECT_EQ(CloseReader(h), READER_OK);

    // A closed handle is dead: link calls give ERR_HANDLE and a second close does not succeed.
    EXPECT_EQ(StopRFwork(h), READER_ERR_HANDLE);
    EXPECT_NE(CloseReader(h), READER_OK);
}

TEST_P(LinkSequence, ResetDropsTheLinkAndTheReaderComesBack) {
    test::TempDir dir;
    test::SimProcess sim(SimArgs(GetParam(), dir));
    ReaderHandle h = 0;
    ASSERT_EQ(Open(sim, GetParam(), h), READER_OK);
    ASSERT_EQ(StopRFwork(h), READER_OK);
    EXPECT_EQ(SetBaudRate(h, 0), READER_OK);
    // The reset drops the link; the stale handle must fail within a second instead of waiting out
    // a time-out.
    EXPECT_EQ(ResetReader(h), READER_OK);
    Stopwatch w;
    EXPECT_NE(StopRFwork(h), READER_OK);  // the old link is gone, and that shows at once
    EXPECT_LT(w.Ms(), 1000);
    EXPECT_EQ(CloseReader(h), READER_OK);

    ReaderHandle again = 0;
    // The simulator comes back only after its reset delay, hence the retries.
    ASSERT_EQ(OpenWhenBack(sim, GetParam(), again), READER_OK);
    // The new link gets a handle of its own, not the old one reused.
    EXPECT_NE(again, h);
    VersionRecord v{};
    EXPECT_EQ(GetFirmwareVersion(again, &v), READER_OK);
    EXPECT_TRUE(Same(v, kSimFirmware));
    CloseReader(again);
}

TEST_P(LinkSequence, OnlyTheChosenStationAnswers) {
    setenv("READER_TIMEOUT_MS", "300", 1);
    test::TempDir dir;
    test::SimProcess sim(SimArgs(GetParam(), dir));
    ReaderHandle h = 0;
    ASSERT_EQ(OpenKept(sim, GetParam(), h), READER_OK);
    struct Case {
        StationNumber station;
        ReaderStatus want;
    };
    // The simulator answers station 1 and any-station requests; stations 2 and 10 get no reply and
    // time out at the 300 ms set above, and the final case shows those time-outs leave the link
    // usable.
    for (const Case c : {Case{1, READER_OK}, Case{2, READER_ERR_TIMEOUT}, Case{STATION_ANY, READER_OK},
                         Case{10, READER_ERR_TIMEOUT}, Case{1, READER_OK}}) {
        EXPECT_EQ(SelectStation(c.station), READER_OK);
        EXPECT_EQ(StopRFwork(h), c.want) << "station " << int(c.station);
    }
}

TEST_P(LinkSequence, TheNextConnectToARestartedReaderWorks) {
    test::TempDir dir;
    test::SimProcess sim(SimArgs(GetParam(), dir, {"--state", dir / "state.bin"}));
    ReaderHandle h = 0;
    ASSERT_EQ(Open(sim, GetParam(), h), READER_OK);
    ASSERT_EQ(StopRFwork(h), READER_OK);
    const uint16_t port = sim.Port();
    const std::string pty = sim.PtyPath();
    // Restart keeps the same port and pty path, so the old handle fails but a fresh Open to the
    // same place works.
    sim.Restart();
    EXPECT_EQ(sim.Port(), port);
    EXPECT_EQ(sim.PtyPath(), pty);
    EXPECT_NE(StopRFwork(h), READER_OK);
    CloseReader(h);
    ASSERT_EQ(Open(sim, GetParam(), h), READER_OK);
    EXPECT_EQ(StopRFwork(h), READER_OK);
    CloseReader(h);
}

TEST_P(LinkSequence, AKilledReaderFailsAtOnceWithoutSigpipe) {
    // With the default action restored, the library itself must keep a write to the dead peer from
    // raising the signal, since nothing else here ignores it.
    signal(SIGPIPE, SIG_DFL);  // a SIGPIPE would end this test program
    test::TempDir dir;
    test::SimProcess sim(SimArgs(GetParam(), dir));
    ReaderHandle h = 0;
    ASSERT_EQ(OpenKept(sim, GetParam(), h), READER_OK);
    ASSERT_EQ(StopRFwork(h), READER_OK);
    sim.Kill();
    Stopwatch w;
    // The first call after the kill already sees the broken link and returns IO, not a time-out.
    EXPECT_EQ(StopRFwork(h), READER_ERR_IO);
    EXPECT_EQ(SetBaudRate(h, 0), READER_ERR_IO);
    EXPECT_LE(w.Ms(), 1000);  // the time-out is 2 s
}

TEST_P(LinkSequence, AReaderKilledWhileTheLibraryWaitsFailsAtOnce) {
    signal(SIGPIPE, SIG_DFL);
    test::TempDir dir;
    // A long time-out, so that a call that waited for it cannot pass for one that failed at once,
    // however loaded the machine.
    setenv("READER_TIMEOUT_MS", "10000", 1);
    test::SimProcess sim(SimArgs(GetParam(), dir, {"--fault", "stall"}));
    ReaderHandle h = 0;
    ASSERT_EQ(OpenKept(sim, GetParam(), h), READER_OK);
    ReaderStatus status = READER_OK;
    Stopwatch sinceKill;
    // The call blocks on the stalled simulator in its own thread; the watch restarts just before
    // the kill, so it measures only kill-to-failure, far below the 10 s time-out.
    std::thread waiter([&] { status = StopRFwork(h); });
    usleep(200 * 1000);  // the request is out and the library waits
    sinceKill.Restart();
    sim.Kill();
    waiter.join();
    EXPECT_EQ(status, READER_ERR_IO);
    EXPECT_LE(sinceKill.Ms(), 2000);
}

TEST_P(LinkSequence, SigtermEndsTheSimulatorCleanly) {
    test::TempDir dir;
    test::SimProcess sim(SimArgs(GetParam(), dir));
    ReaderHandle h = 0;
    ASSERT_EQ(OpenKept(sim, GetParam(), h), READER_OK);
    ASSERT_EQ(StopRFwork(h), READER_OK);
    // Stop yields the simulator's wait status; a clean exit has code 0.
    const int status = sim.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    if (GetParam() == Via::kPty) {
        EXPECT_NE(access((dir / "com1").c_str(), F_OK), 0) << "the pty link is removed";
    }
    // The kept handle now fails with IO, since the simulator is gone.
    EXPECT_EQ(StopRFwork(h), READER_ERR_IO);
}

// --pty makes its link only where nothing is, or over a link to a pseudo-terminal (one left by a
// reader-sim that was killed); it refuses anything else at start and leaves it as it was.
TEST(PtyPath, IsOnlyMadeWhereNothingElseIs) {
    test::TempDir dir;
    const std::string path = dir / "com1";
    struct Case {
        const char *what;
        std::function<void()> make;
        bool taken;
    };
    const Case cases[] = {
        {"a regular file", [&] { std::FILE *f = std::fopen(path.c_str(), "w"); std::fputs("keep", f); std::fclose(f); }, false},
        {"a directory", [&] { mkdir(path.c_str(), 0700); }, false},
        {"a link to a file", [&] { ASSERT_EQ(symlink((dir / "other").c_str(), path.c_str()), 0); }, false},
        {"a link to an old pseudo-terminal", [&] { ASSERT_EQ(symlink("/dev/pts/999999", path.c_str()), 0); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case puts something at the path first; lstat inspects the link itself, not its
        // target.
        c.make();
        struct stat before {};
        lstat(path.c_str(), &before);
        bool started = false;
        // SimProcess throws runtime_error when the simulator refuses to start, which leaves
        // started false.
        try {
            test::SimProcess sim({"--pty", path});
            started = true;
            EXPECT_EQ(sim.PtyPath(), path);
        } catch (const std::runtime_error &) {
        }
        EXPECT_EQ(started, c.taken);
        struct stat after {};
        const bool there = lstat(path.c_str(), &after) == 0;
        if (c.taken) {
            EXPECT_FALSE(there) << "its own link goes at exit";
        } else {
            ASSERT_TRUE(there) << "left where it was";
            // The same inode shows the object was neither replaced nor recreated.
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
        // Clears the path for the next case, whatever kind of object it is.
        std::filesystem::remove_all(path);
    }
}

// At exit reader-sim removes the path only while it is still its own link.
TEST(PtyPath, ARegularFilePutInPlaceOfTheLinkIsNotRemovedAtExit) {
    test::TempDir dir;
    const std::string path = dir / "com1";
    {
        test::SimProcess sim({"--pty", path});
        // The simulator's link is removed and a regular file takes its place while it runs; the
        // simulator exits at the closing brace, after which the file must still be there.
        ASSERT_EQ(unlink(path.c_str()), 0);
        std::FILE *f = std::fopen(path.c_str(), "w");
        std::fputs("operator's file", f);
        std::fclose(f);
    }
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Via, LinkSequence, ::testing::Values(Via::kTcp, Via::kPty),
                         [](const auto &p) { return ViaName(p.param); });

TEST(CClient, RunsTheLinkSequenceThroughThePlainCBoundary) {
    test::SimProcess sim;
    const std::string address = sim.Address();
    // ABI_CHECK_PATH names a C client program; it gets the simulator's address as its only
    // argument and this process's environment.
    char *argv[] = {const_cast<char *>(ABI_CHECK_PATH), const_cast<char *>(address.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, ABI_CHECK_PATH, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The client passes only by exiting normally with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

class Handles : public LinkEnv {};

TEST_F(Handles, ZeroUnknownAndClosedHandlesFailEveryCall) {
    test::SimProcess sim;
    ReaderHandle closed = 0;
    ASSERT_EQ(Open(sim, Via::kTcp, closed), READER_OK);
    ASSERT_EQ(CloseReader(closed), READER_OK);
    // Zero, a value no open returned, and a handle already closed must each be rejected by every
    // call.
    for (ReaderHandle h : {ReaderHandle(0), ReaderHandle(0xDEADBEEF), closed}) {
        VersionRecord v = {{9, 9, 9, 9}};
        EXPECT_EQ(StopRFwork(h), READER_ERR_HANDLE) << h;
        EXPECT_EQ(GetFirmwareVersion(h, &v), READER_ERR_HANDLE) << h;
        EXPECT_EQ(GetSdkVersion(h, &v), READER_ERR_HANDLE) << h;
        // The record still holds its 9s after both version calls, so neither wrote to it.
        EXPECT_EQ(v.bytes[0], 9) << "a failed call leaves the record alone";
        EXPECT_EQ(SetBaudRate(h, 0), READER_ERR_HANDLE) << h;
        EXPECT_EQ(ResetReader(h), READER_ERR_HANDLE) << h;
        EXPECT_EQ(CloseReader(h), READER_ERR_HANDLE) << h;
    }
}

TEST_F(Handles, AreNeverReused) {
    test::SimProcess sim;
    std::vector<ReaderHandle> seen;
    for (int i = 0; i < 5; ++i) {
        ReaderHandle h = 0;
        ASSERT_EQ(Open(sim, Via::kTcp, h), READER_OK);
        // Each new handle differs from all the earlier ones, even though each was closed before
        // the next open.
        for (ReaderHandle s : seen) EXPECT_NE(h, s);
        seen.push_back(h);
        ASSERT_EQ(CloseReader(h), READER_OK);
    }
    // A stale handle stays dead even while a newer link is open.
    ReaderHandle live = 0;
    ASSERT_EQ(Open(sim, Via::kTcp, live), READER_OK);
    // The first handle stays dead while a newer link is open, so a stale handle cannot reach the
    // new link.
    EXPECT_EQ(StopRFwork(seen.front()), READER_ERR_HANDLE);
    EXPECT_EQ(StopRFwork(live), READER_OK);
    CloseReader(live);
}

TEST_F(Handles, TwoLinksAtOnceEachWork) {
    test::TempDir dir;
    test::SimProcess tcpSim;
    test::SimProcess ptySim(SimArgs(Via::kPty, dir));
    ReaderHandle a = 0, b = 0;
    ASSERT_EQ(OpenKept(tcpSim, Via::kTcp, a), READER_OK);
    ASSERT_EQ(OpenKept(ptySim, Via::kPty, b), READER_OK);
    EXPECT_EQ(StopRFwork(a), READER_OK);
    EXPECT_EQ(StopRFwork(b), READER_OK);
    // Closing one link leaves the other, on a different transport, working.
    ASSERT_EQ(CloseReader(a), READER_OK);
    EXPECT_EQ(StopRFwork(b), READER_OK);
}

class OpenArguments : public LinkEnv {};

TEST_F(OpenArguments, LoopbackOnlyRefusesEveryOtherAddressWithoutTryingIt) {
    struct Case {
        const char *address;
        ReaderStatus want;
    };
    const Case cases[] = {
        {"192.168.1.100", READER_ERR_REFUSED},  {"10.0.0.1:4001", READER_ERR_REFUSED},
        {"8.8.8.8:53", READER_ERR_REFUSED},     {"0.0.0.0:4001", READER_ERR_REFUSED},
        {"reader.example.com", READER_ERR_REFUSED}, {"[::1]:4001", READER_ERR_REFUSED},
        {"128.0.0.1", READER_ERR_REFUSED},
    };
    for (const auto &c : cases) {
        // The handle is preset to a nonzero value so the test sees that a refused open still sets
        // it to 0.
        ReaderHandle h = 77;
        Stopwatch w;
        EXPECT_EQ(OpenReader(&h, PORT_TCPIP, c.address), c.want) << c.address;
        EXPECT_EQ(h, 0u) << c.address;
        EXPECT_LT(w.Ms(), 1000) << c.address << " was refused at once, not tried";
    }
}

TEST_F(OpenArguments, LoopbackAddressesAreTaken) {
    test::SimProcess sim;
    const std::string port = std::to_string(sim.Port());
    for (const std::string &address : {"127.0.0.1:" + port, "localhost:" + port}) {
        ReaderHandle h = 0;
        ASSERT_EQ(OpenReader(&h, PORT_TCPIP, address.c_str()), READER_OK) << address;
        EXPECT_EQ(StopRFwork(h), READER_OK) << address;
        CloseReader(h);
    }
    // Elsewhere in 127.0.0.0/8 the library tries, and nobody listens there.
    ReaderHandle h = 0;
    EXPECT_EQ(OpenReader(&h, PORT_TCPIP, ("127.0.0.2:" + port).c_str()), READER_ERR_OPEN);
}

// Host names are not looked up (a look-up has no time limit of its own): a name fails at once,
// with or without READER_LOOPBACK_ONLY, and numeric addresses work without it too.
TEST_F(OpenArguments, OnlyNumericAddressesAreTaken) {
    test::SimProcess sim;
    const std::string port = std::to_string(sim.Port());
    // "0" lifts the loopback restriction, so any failure below comes from the name itself.
    setenv("READER_LOOPBACK_ONLY", "0", 1);
    for (const char *name : {"reader.invalid", "reader.invalid:4001", "localhost.invalid"}) {
        ReaderHandle h = 77;
        Stopwatch w;
        EXPECT_EQ(OpenReader(&h, PORT_TCPIP, name), READER_ERR_ARGUMENT) << name;
        EXPECT_EQ(h, 0u);
        EXPECT_LT(w.Ms(), 1000) << name << " was not looked up";
    }
    // With the restriction off, "localhost" is still accepted while the .invalid names are not.
    for (const std::string &address : {"127.0.0.1:" + port, "localhost:" + port}) {
        ReaderHandle h = 0;
        ASSERT_EQ(OpenReader(&h, PORT_TCPIP, address.c_str()), READER_OK) << address;
        EXPECT_EQ(StopRFwork(h), READER_OK);
        CloseReader(h);
    }
}

TEST_F(OpenArguments, BadArgumentsFailCleanly) {
    const test::ClosedPort closed;
    const std::string nobody = closed.Address();
    struct Case {
        const char *what;
        PortType type;
        const char *port;
        ReaderStatus want;
    };
    // Every case presets the handle to 5 and expects 0 after the failure; COM names outside the
    // accepted range, device paths and unknown port types are argument errors, while a valid name
    // mapped to nothing fails at open.
    const Case cases[] = {
        {"no address", PORT_TCPIP, nullptr, READER_ERR_ARGUMENT},
        {"empty address", PORT_TCPIP, "", READER_ERR_ARGUMENT},
        {"port 0", PORT_TCPIP, "127.0.0.1:0", READER_ERR_ARGUMENT},
        {"port too big", PORT_TCPIP, "127.0.0.1:70000", READER_ERR_ARGUMENT},
        {"port not a number", PORT_TCPIP, "127.0.0.1:abc", READER_ERR_ARGUMENT},
        {"nobody listening", PORT_TCPIP, nobody.c_str(), READER_ERR_OPEN},
        {"no serial port text", PORT_SERIAL, nullptr, READER_ERR_ARGUMENT},
        {"COM9", PORT_SERIAL, "COM9", READER_ERR_ARGUMENT},
        {"COM0", PORT_SERIAL, "COM0", READER_ERR_ARGUMENT},
        {"a path", PORT_SERIAL, "/dev/ttyS0", READER_ERR_ARGUMENT},
        {"COM1 mapped to nothing", PORT_SERIAL, "COM1", READER_ERR_OPEN},
        {"USB mapped to nothing", PORT_USB, nullptr, READER_ERR_OPEN},
        {"port type 0", 0, nobody.c_str(), READER_ERR_ARGUMENT},
        {"port type 4", 4, "COM1", READER_ERR_ARGUMENT},
    };
    // COM1 and USB map to paths that cannot exist, so their cases fail at open rather than as bad
    // arguments.
    setenv("READER_COM1", "/nonexistent/com1", 1);
    setenv("READER_USB", "/nonexistent/usb", 1);
    for (const auto &c : cases) {
        ReaderHandle h = 5;
        EXPECT_EQ(OpenReader(&h, c.type, c.port), c.want) << c.what;
        EXPECT_EQ(h, 0u) << c.what;
    }
    // A null handle pointer is rejected before any connection is tried.
    EXPECT_EQ(OpenReader(nullptr, PORT_TCPIP, nobody.c_str()), READER_ERR_ARGUMENT);
}

TEST_F(OpenArguments, SerialOpensNeedATerminalAndAreExclusive) {
    test::TempDir dir;
    test::SimProcess sim(SimArgs(Via::kPty, dir));
    const std::string plain = dir / "plain-file";
    // A regular file is not a terminal, so mapping COM2 to it fails at open.
    close(open(plain.c_str(), O_CREAT | O_WRONLY, 0600));
    setenv("READER_COM2", plain.c_str(), 1);
    ReaderHandle h = 0;
    EXPECT_EQ(OpenReader(&h, PORT_SERIAL, "COM2"), READER_ERR_OPEN);
    unsetenv("READER_COM2");

    ReaderHandle first = 0, second = 0;
    ASSERT_EQ(OpenKept(sim, Via::kPty, first), READER_OK);
    EXPECT_EQ(Open(sim, Via::kPty, second), READER_ERR_OPEN);  // device busy
    // USB goes to READER_USB; "com1" in lower case is COM1 too.
    ASSERT_EQ(CloseReader(first), READER_OK);
    // The handle is already closed here, so TearDown must not close it again.
    opened_.clear();
    setenv("READER_USB", sim.PtyPath().c_str(), 1);
    ASSERT_EQ(OpenReader(&h, PORT_USB, nullptr), READER_OK);
    EXPECT_EQ(StopRFwork(h), READER_OK);
    CloseReader(h);
    // READER_USB goes back to a missing path; the lower-case name below still maps through the
    // READER_COM1 that Open set.
    setenv("READER_USB", "/nonexistent/usb", 1);
    ASSERT_EQ(OpenReader(&h, PORT_SERIAL, "com1"), READER_OK);
    EXPECT_EQ(StopRFwork(h), READER_OK);
    CloseReader(h);
}

TEST_F(OpenArguments, SelectStationAndSetBaudRateCodes) {
    test::SimProcess sim;
    ReaderHandle h = 0;
    ASSERT_EQ(OpenKept(sim, Via::kTcp, h), READER_OK);
    // Codes 0 to 4 are accepted; 5 and 255 are argument errors.
    for (BaudCode code = 0; code <= 4; ++code) EXPECT_EQ(SetBaudRate(h, code), READER_OK) << int(code);
    EXPECT_EQ(SetBaudRate(h, 5), READER_ERR_ARGUMENT);
    EXPECT_EQ(SetBaudRate(h, 255), READER_ERR_ARGUMENT);
    VersionRecord *none = nullptr;
    EXPECT_EQ(GetFirmwareVersion(h, none), READER_ERR_ARGUMENT);
    EXPECT_EQ(GetSdkVersion(h, none), READER_ERR_ARGUMENT);
    // The rejected calls above leave the link usable.
    EXPECT_EQ(StopRFwork(h), READER_OK);
}

}  // namespace
}  // namespace linktest
