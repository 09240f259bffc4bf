// Runs build/bin/reader-sim as a child process for end-to-end tests.
//
//   test::SimProcess sim({"--pty", dir + "/com1", "--state", dir + "/state.bin"});
//   setenv("READER_COM1", sim.PtyPath().c_str(), 1);
//   OpenReader(&h, PORT_TCPIP, sim.Address().c_str());
//
// The constructor returns once the simulator has printed its readiness lines (it throws
// std::runtime_error when it does not start); the destructor stops it by its pid. The simulator
// is killed when the thread that started it ends, so start it from the test's main thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

class SimProcess {
public:
    // `args` are reader-sim's arguments; "--port 0" is added unless they name a port.
    explicit SimProcess(std::vector<std::string> args = {});
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    uint16_t Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    // The pty symlink the simulator printed; empty without --pty.
    const std::string &PtyPath() const { return ptyPath_; }
    pid_t Pid() const { return pid_; }
    bool Running() const { return pid_ > 0; }
    // True while the process lives; a simulator that crashed or exited is reaped and gives false.
    bool Alive();

    // Ends the simulator with SIGTERM and waits for it; returns its exit status (-1 if it was not running).
    int Stop();
    // Ends it at once with SIGKILL, as a crash or a pulled plug would.
    void Kill();
    // Stops it if it runs and starts it again with the same arguments on the same port (and so on
    // the same pty path and state file).
    void Restart();

    static std::string BinaryPath();

private:
    void Start(std::vector<std::string> args);

    std::vector<std::string> args_;
    pid_t pid_ = -1;
    int out_ = -1;  // read end of its standard output
    uint16_t port_ = 0;
    std::string ptyPath_;
};

// A port on 127.0.0.1 known to refuse connections: bound for as long as this object lives, but
// never listening, so no other program or test can take it and answer there.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;
    uint16_t Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// A fresh directory under $TMPDIR (or /tmp), removed with its files by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &Path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace test
