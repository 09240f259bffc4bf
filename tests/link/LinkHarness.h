// Shared pieces of the link tests: a simulated reader per test, opened over TCP or its pty.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Reader.h"
#include "SimProcess.h"

namespace linktest {

// Which transport a test reaches reader-sim by: kTcp dials the simulator's address, while kPty
// opens the pseudo-terminal link that SimArgs asks the simulator to make.
enum class Via { kTcp, kPty };

inline const char *ViaName(Via v) { return v == Via::kTcp ? "Tcp" : "Pty"; }
inline void PrintTo(Via v, std::ostream *os) { *os << ViaName(v); }

// Every simulator gets a 50 ms reset delay, a pty link at dir/com1 only for kPty, and the caller's
// extra arguments last; e.g. SimArgs(kPty, dir, {"--fault", "stall"}) gives --reset-delay-ms 50
// --pty dir/com1 --fault stall.
inline std::vector<std::string> SimArgs(Via via, const test::TempDir &dir, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--reset-delay-ms", "50"};
    if (via == Via::kPty) {
        args.push_back("--pty");
        args.push_back(dir / "com1");
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

inline ReaderStatus Open(const test::SimProcess &sim, Via via, ReaderHandle &handle) {
    // The library opens serial ports only by COM name, so the pty path goes through READER_COM1,
    // which stays set until TearDown points it elsewhere.
    if (via == Via::kPty) {
        setenv("READER_COM1", sim.PtyPath().c_str(), 1);
        return OpenReader(&handle, PORT_SERIAL, "COM1");
    }
    return OpenReader(&handle, PORT_TCPIP, sim.Address().c_str());
}

// Counts from construction or from Restart on the steady clock, and Ms truncates to whole
// milliseconds.
class Stopwatch {
public:
    long long Ms() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    }
    void Restart() { start_ = std::chrono::steady_clock::now(); }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Puts the library's environment back the way the test environment has it.
class LinkEnv : public ::testing::Test {
protected:
    // Each test starts from the same library settings, whatever a test that failed midway left
    // behind.
    void SetUp() override {
        setenv("READER_LOOPBACK_ONLY", "1", 1);
        unsetenv("READER_TIMEOUT_MS");
        unsetenv("READER_TRACE");
        SelectStation(STATION_ANY);
    }
    void TearDown() override {
        unsetenv("READER_TRACE");
        // Every remembered handle is closed and the result ignored, so a test that closed a kept
        // handle itself must clear opened_ first.
        for (ReaderHandle h : opened_) CloseReader(h);
        unsetenv("READER_TIMEOUT_MS");
        unsetenv("READER_BAUD");
        // Points COM1 at a path that cannot exist, so a later COM1 open fails instead of reaching
        // a stale pty.
        setenv("READER_COM1", "/nonexistent/com1", 1);
        SelectStation(STATION_ANY);
    }
    // Opens and remembers the handle so that TearDown closes it.
    ReaderStatus OpenKept(const test::SimProcess &sim, Via via, ReaderHandle &handle) {
        const ReaderStatus s = Open(sim, via, handle);
        if (s == READER_OK) opened_.push_back(handle);
        return s;
    }
    std::vector<ReaderHandle> opened_;
};

}  // namespace linktest
