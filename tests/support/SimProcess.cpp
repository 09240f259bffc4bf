/*
 * Runs the simulator as a child process whose standard output comes back over a pipe, and reads
 * its readiness lines within ten seconds to learn its port and, with "--pty", its pty path. Stop,
 * Kill and Alive reap the child and close the pipe, setting pid_ and out_ to -1 so that later
 * calls do nothing. Restart reuses the stored arguments with the learned port. ClosedPort holds a
 * bound but unlistening loopback socket, and TempDir makes and removes a scratch directory.
 */
#include "SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "Loopback.h"

extern char **environ;

namespace test {

namespace {

// Monotonic milliseconds, so that deadlines do not move when the wall clock is changed.
int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Reads one line from `fd` within the time left until `deadline`; false on end of file or time-out.
bool ReadLine(int fd, int64_t deadline, std::string &line) {
    line.clear();
    for (;;) {
        const int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, int(left));
        // A signal interrupted the wait; the loop recomputes the time left and waits again.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        char c;
        // One byte at a time, so that nothing after the newline is taken from the pipe.
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (c == '\n') return true;
        line += c;
    }
}

bool WaitExit(pid_t pid, int timeoutMs, int &status) {
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        // ECHILD means the child was already reaped, which counts as exited.
        if (r < 0) return errno == ECHILD;
        if (NowMs() >= deadline) return false;
        timespec ts{0, 5 * 1000000L};
        nanosleep(&ts, nullptr);
    }
}

}  // namespace

std::string SimProcess::BinaryPath() {
    if (const char *p = std::getenv("READER_SIM")) return p;
    return READER_SIM_PATH;
}

SimProcess::SimProcess(std::vector<std::string> args) {
    bool hasPort = false;
    for (const auto &a : args) hasPort |= a == "--port";
    if (!hasPort) {
        // Two inserts at the front give "--port", "0" ahead of the caller's arguments.
        args.insert(args.begin(), "0");
        args.insert(args.begin(), "--port");
    }
    Start(std::move(args));
}

SimProcess::~SimProcess() { Stop(); }

void SimProcess::Start(std::vector<std::string> args) {
    args_ = std::move(args);
    const std::string bin = BinaryPath();
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(bin.c_str()));
    for (auto &a : args_) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Taken before fork, so that the child can tell whether its parent has already gone.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls until exec. The simulator dies with the test, even one that
        // crashes, so that no orphan keeps a port or the test's output open.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before prctl ran would never deliver the death signal, so the child
        // quits here instead.
        if (getppid() != parent) _exit(127);
        dup2(fds[1], STDOUT_FILENO);
        // The test may block or catch signals; the simulator must still end on SIGTERM.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (int sig : {SIGTERM, SIGINT, SIGPIPE}) sigaction(sig, &dfl, nullptr);
        execve(bin.c_str(), argv.data(), environ);
        _exit(127);
    }
    // The parent closes its write end so that ReadLine sees end of file once the child exits.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + bin + ": " + std::strerror(errno));
    }
    pid_ = pid;
    out_ = fds[0];

    bool wantPty = false;
    for (const auto &a : args_) wantPty |= a == "--pty";
    const int64_t deadline = NowMs() + 10000;
    std::string line;
    bool ready = ReadLine(out_, deadline, line) && line.rfind("tcp 127.0.0.1:", 0) == 0;
    if (ready) port_ = static_cast<uint16_t>(std::atoi(line.c_str() + 14));
    if (ready && wantPty) {
        ready = ReadLine(out_, deadline, line) && line.rfind("pty ", 0) == 0;
        if (ready) ptyPath_ = line.substr(4);
    }
    if (!ready) {
        // A throw from the constructor skips the destructor, so the child is killed and reaped
        // here.
        Kill();
        throw std::runtime_error("reader-sim did not get ready (last line: '" + line + "')");
    }
}

int SimProcess::Stop() {
    if (pid_ <= 0) return -1;
    int status = 0;
    kill(pid_, SIGTERM);
    // SIGTERM gets five seconds; SIGKILL follows only if the child is still there.
    if (!WaitExit(pid_, 5000, status)) {
        kill(pid_, SIGKILL);
        WaitExit(pid_, 5000, status);
    }
    pid_ = -1;
    if (out_ >= 0) close(out_);
    out_ = -1;
    return status;
}

bool SimProcess::Alive() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    pid_ = -1;
    if (out_ >= 0) close(out_);
    out_ = -1;
    return false;
}

void SimProcess::Kill() {
    if (pid_ <= 0) return;
    int status = 0;
    kill(pid_, SIGKILL);
    WaitExit(pid_, 5000, status);
    pid_ = -1;
    if (out_ >= 0) close(out_);
    out_ = -1;
}

void SimProcess::Restart() {
    Stop();
    std::vector<std::string> args = args_;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--port") args[i + 1] = std::to_string(port_);
    Start(std::move(args));
}

// A backlog of 0 binds without listening, so connections to the port are refused.
ClosedPort::ClosedPort() { fd_ = BindLoopback(port_); }

ClosedPort::~ClosedPort() { close(fd_); }

TempDir::TempDir() {
    const char *base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/reader-test-XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace test
