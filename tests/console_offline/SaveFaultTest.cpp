// The save with a backup copy under faults: a preloaded shim fails write, fdatasync, rename and
// link on the folder's files, and a child saving in a loop is killed at random points.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <utility>

#include "SaveFixture.h"
#include "TestLists.h"

extern char **environ;

namespace {

class SaveFaultTest : public SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        ASSERT_NE(dlsym(RTLD_DEFAULT, "fault_shim_loaded"), nullptr) << "the fault shim is not preloaded";
    }
};

using Env = std::vector<std::pair<const char *, std::string>>;

// Sets the shim's variables while it lives.
class Faults {
public:
    // "%1" in a value stands for `folder`.
    explicit Faults(const Env &env, const std::string &folder = {}) : env_(env) {
        for (const auto &[name, value] : env_) {
            std::string v = value;
            if (const size_t at = v.find("%1"); at != std::string::npos) v.replace(at, 2, folder);
            setenv(name, v.c_str(), 1);
        }
    }
    ~Faults() {
        for (const auto &[name, value] : env_) unsetenv(name);
    }

private:
    Env env_;
};

TEST_F(SaveFaultTest, AFailedWriteSyncOrRenameKeepsTheOldListAndNamesTheReason) {
    const std::string list = "line 1\r\nline 2\r\n";
    const std::map<std::string, std::string> old = {{"list.txt", "old"}, {"list.BAK", "older"}};
    struct Case {
        const char *what;
        std::map<std::string, std::string> before;
        Env faults;
        std::map<std::string, std::string> after;
        const char *error;   // the whole error box text ("%1" the folder), or null
    };
    // Writes and syncs fail on any file of the folder, whatever the save names it.
    const Case cases[] = {
        // What a really full disk does: part of the list goes in, then the rest fails.
        {"short write, then a full disk", old,
         {{"FAULT_SHIM_WRITE", "ENOSPC"}, {"FAULT_SHIM_WRITE_AFTER", "5"}, {"FAULT_SHIM_PATH", "%1/*"}}, old,
         "Cannot create file \"%1/list.txt\". No space left on device"},
        {"write fails at once", old, {{"FAULT_SHIM_WRITE", "EIO"}, {"FAULT_SHIM_PATH", "%1/*"}}, old,
         "Cannot create file \"%1/list.txt\". Input/output error"},
        {"sync fails with EIO", old, {{"FAULT_SHIM_FDATASYNC", "EIO"}, {"FAULT_SHIM_PATH", "%1/*"}}, old,
         "Cannot create file \"%1/list.txt\". Input/output error"},
        {"sync fails with ENOSPC", old, {{"FAULT_SHIM_FDATASYNC", "ENOSPC"}, {"FAULT_SHIM_PATH", "%1/*"}},
         old, "Cannot create file \"%1/list.txt\". No space left on device"},
        {"sync fails on a new name", {}, {{"FAULT_SHIM_FDATASYNC", "EIO"}, {"FAULT_SHIM_PATH", "%1/*"}}, {},
         "Cannot create file \"%1/list.txt\". Input/output error"},
        {"backup refused", old, {{"FAULT_SHIM_RENAME", "EIO"}, {"FAULT_SHIM_PATH", "*/list.BAK"}}, old,
         "Unable to create backup file."},
        {"last rename refused", old, {{"FAULT_SHIM_RENAME", "EIO"}, {"FAULT_SHIM_PATH", "*/list.txt"}},
         {{"list.txt", "old"}, {"list.BAK", "old"}}, "Cannot create file \"%1/list.txt\". Input/output error"},
        // Without hard links the old file is renamed to the backup name and the new one to the name.
        {"no hard links", old, {{"FAULT_SHIM_LINK", "EPERM"}, {"FAULT_SHIM_PATH", "*"}},
         {{"list.txt", list}, {"list.BAK", "old"}}, nullptr},
        {"no hard links, backup refused", old,
         {{"FAULT_SHIM_LINK", "EPERM"}, {"FAULT_SHIM_RENAME", "EIO"}, {"FAULT_SHIM_PATH", "*/list.BAK*"}}, old,
         "Unable to create backup file."},
        {"no hard links, last rename refused", old,
         {{"FAULT_SHIM_LINK", "EPERM"}, {"FAULT_SHIM_LINK_PATH", "*"}, {"FAULT_SHIM_RENAME", "EIO"},
          {"FAULT_SHIM_RENAME_PATH", "*/list.txt"}},
         {{"list.BAK", "old"}}, "Cannot create file \"%1/list.txt\". Input/output error"},
    };
    TStringList lines;
    lines.Add(QStringLiteral("line 1"));
    lines.Add(QStringLiteral("line 2"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StartWith(c.before);
        errors.clear();
        Answer(QStringLiteral("list.txt"));
        {
            Faults faults(c.faults, dir.path().toStdString());
            Application->Dispatch([&] { form->SaveWithBackup(lines, form->SaveDialog1); });
        }
        // No temporary file is left behind either.
        EXPECT_EQ(Files(), c.after);
        if (c.error) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], QString::fromLatin1(c.error).replace(QStringLiteral("%1"), dir.path()).toStdString());
        } else {
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
    }
}

// A child saving two lists in turn is killed with SIGKILL at random points; each time, the old
// or the new list must be whole under the name, or (without hard links, between the two
// renames) under ".BAK".
TEST(SaveKillTest, AKillAtAnyPointLeavesAWholeList) {
    ASSERT_NE(dlsym(RTLD_DEFAULT, "fault_shim_loaded"), nullptr) << "the fault shim is not preloaded";
    constexpr int kLines = 20000;
    constexpr int kKills = 30;
    const QByteArray a = TestList('A', kLines), b = TestList('B', kLines);
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    for (const bool hardLinks : {true, false}) {
        SCOPED_TRACE(hardLinks ? "with hard links" : "without hard links");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString name = dir.filePath(QStringLiteral("list.txt"));
        const QString backup = dir.filePath(QStringLiteral("list.BAK"));
        {
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(a), a.size());
        }
        const Faults faults(hardLinks ? Env{} : Env{{"FAULT_SHIM_LINK", "EPERM"}, {"FAULT_SHIM_PATH", "*"}});
        int saves = 0;
        for (int kill = 0; kill < kKills; ++kill) {
            int out[2];
            ASSERT_EQ(pipe(out), 0);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&actions, out[0]);
            const std::string file = name.toStdString(), lines = std::to_string(kLines);
            char *argv[] = {const_cast<char *>(SAVE_LOOP_PATH), const_cast<char *>(file.c_str()),
                            const_cast<char *>(lines.c_str()), nullptr};
            pid_t pid = 0;
            ASSERT_EQ(posix_spawn(&pid, SAVE_LOOP_PATH, &actions, nullptr, argv, environ), 0);
            posix_spawn_file_actions_destroy(&actions);
            close(out[1]);

            // Reads the child's lines until `until` saves (0: just "ready") or a generous bound.
            std::string seen;
            const auto readUntil = [&](int until) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (std::chrono::steady_clock::now() < deadline) {
                    const size_t ready = seen.find("ready\n");
                    int done = 0;
                    for (size_t at = seen.find("saved\n"); at != std::string::npos; at = seen.find("saved\n", at + 1)) ++done;
                    if (ready != std::string::npos && done >= until) return true;
                    pollfd p{out[0], POLLIN, 0};
                    if (poll(&p, 1, 100) <= 0) continue;
                    char buffer[256];
                    const ssize_t n = read(out[0], buffer, sizeof buffer);
                    if (n <= 0) return false;
                    seen.append(buffer, size_t(n));
                }
                return false;
            };
            // Every fifth child finishes a save first, so that the loop is known to make progress.
            const bool started = readUntil(kill % 5 == 0 ? 1 : 0);
            if (started) std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
            ::kill(pid, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            char buffer[4096];
            for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, size_t(n));
            close(out[0]);
            ASSERT_TRUE(started) << "the child did not start: " << seen;
            ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << seen;
            for (size_t at = seen.find("saved\n"); at != std::string::npos; at = seen.find("saved\n", at + 1)) ++saves;

            QFile named(name), backed(backup);
            const QByteArray underName = named.open(QIODevice::ReadOnly) ? named.readAll() : QByteArray("<none>");
            const QByteArray underBackup = backed.open(QIODevice::ReadOnly) ? backed.readAll() : QByteArray("<none>");
            const auto whole = [&](const QByteArray &bytes) { return bytes == a || bytes == b; };
            if (hardLinks) {
                EXPECT_TRUE(whole(underName)) << "kill " << kill << ": " << underName.size() << " bytes under the name";
            } else {
                EXPECT_TRUE(whole(underName) || (underName == "<none>" && whole(underBackup)))
                    << "kill " << kill << ": " << underName.size() << " bytes under the name";
            }
            if (underBackup != "<none>") {
                EXPECT_TRUE(whole(underBackup)) << "kill " << kill;
            }
            if (::testing::Test::HasFailure()) break;
        }
        EXPECT_GE(saves, kKills / 5);
    }
}

}  // namespace
