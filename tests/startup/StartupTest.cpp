// A program whose reader library lacks a function it uses does not start: the loader refuses it
// before the window comes up (the programs bind every function at load time).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The test's own environment, copied into the child's.
extern char **environ;

namespace {

// The program to start, the directory of the stub library it should load, and the function that
// library lacks.
struct StartCase {
    const char *name;
    const char *program;
    const char *stubDir;
    const char *missing;
};

// Lets gtest print a case by its name.
void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }

const StartCase kCases[] = {
    {"Lumetto", LUMETTO_PATH, LUMETTO_STUB_DIR, "InitGen2Tag"},
    {"Parvane", PARVANE_PATH, PARVANE_STUB_DIR, "StopRFwork"},
};

// Whatever the program does, it gets this long; then it is killed by its pid.
constexpr int kLimitMs = 10000;

struct Outcome {
    bool exited = false;  // false: still running at the limit, and killed
    int status = 0;
    std::string err;
};

// The child gets the test's environment except LD_LIBRARY_PATH and QT_QPA_PLATFORM (16 is the
// length of each prefix), then LD_LIBRARY_PATH set to the stub directory and the offscreen Qt
// platform, so no display is needed.
Outcome Start(const StartCase &c) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    env.push_back(std::string("LD_LIBRARY_PATH=") + c.stubDir);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char *> envp;
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    // O_CLOEXEC keeps both ends out of the child; the dup2 action gives the child a stderr on the
    // write end, and stdout goes to /dev/null.
    EXPECT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>(c.program), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, c.program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed as soon as the spawn is done.
    close(pipeFds[1]);
    Outcome out;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << c.program << ": " << std::strerror(spawned);
        close(pipeFds[0]);
        return out;
    }
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    auto elapsedMs = [&] {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    };
    // Each turn waits up to 20 ms for stderr, appends what came, then checks without blocking
    // whether the child has exited; past kLimitMs it is killed and reaped, and exited stays false.
    for (;;) {
        pollfd p{pipeFds[0], POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char buf[512];
            const ssize_t n = read(pipeFds[0], buf, sizeof buf);
            if (n > 0) out.err.append(buf, size_t(n));
        }
        if (waitpid(pid, &out.status, WNOHANG) == pid) {
            out.exited = true;
            break;
        }
        if (elapsedMs() > kLimitMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &out.status, 0);
            break;
        }
    }
    close(pipeFds[0]);
    return out;
}

class Startup : public ::testing::TestWithParam<StartCase> {};

// Passes only if the program exited by itself with a nonzero status and its stderr names the
// missing function after "undefined symbol: ".
TEST_P(Startup, RefusesToStartWhenTheLibraryLacksAFunctionItUses) {
    const StartCase &c = GetParam();
    const Outcome out = Start(c);
    ASSERT_TRUE(out.exited) << c.name << " came up with " << c.missing << " missing";
    EXPECT_TRUE(WIFEXITED(out.status) && WEXITSTATUS(out.status) != 0) << "status " << out.status;
    EXPECT_NE(out.err.find(std::string("undefined symbol: ") + c.missing), std::string::npos) << out.err;
}

// Each instance is named after its case, such as Programs/Startup.Refuses…/Lumetto.
INSTANTIATE_TEST_SUITE_P(Programs, Startup, ::testing::ValuesIn(kCases), [](const auto &p) { return p.param.name; });

}  // namespace
