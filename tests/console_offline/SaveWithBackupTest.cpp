// Saving a list with a backup copy of the file it replaces, on a temporary folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <csignal>
#include <map>
#include <optional>
#include <string>

#include "ConsoleFixture.h"

namespace {

class SaveWithBackupTest : public ConsoleFixture {
protected:
    void TearDown() override {
        TOpenDialog::SetTestHook({});
        ConsoleFixture::TearDown();
    }

    // The dialog answers with `name` in the folder, or is cancelled.
    void Answer(std::optional<QString> name) {
        TOpenDialog::SetTestHook([this, name](TOpenDialog &dialog) {
            shownWith.push_back(dialog.FileName());
            if (!name) return false;
            dialog.SetFileName(Path(*name));
            return true;
        });
    }

    QString Path(const QString &name) const { return dir.filePath(name); }

    void Write(const QString &name, const QByteArray &bytes) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // Every file of the folder and its bytes; a folder shows as "<dir>".
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        const QDir d(dir.path());
        for (const QFileInfo &info : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (info.isDir()) {
                files[info.fileName().toStdString()] = "<dir>";
                continue;
            }
            QFile f(info.filePath());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            files[info.fileName().toStdString()] = f.readAll().toStdString();
        }
        return files;
    }

    QTemporaryDir dir;
    std::vector<QString> shownWith;
};

struct Case {
    const char *what;
    QString chosen;                                 // name the operator picks
    std::map<std::string, std::string> before;      // files there before the save
    std::vector<const char *> folders;              // folders there before (each holding "inner")
    std::map<std::string, std::string> after;       // every file after the save
    const char *error;                              // start of the error box text, or null
    rlim_t sizeLimit = RLIM_INFINITY;               // largest file the save may write
};

// Limits the size of the files this process writes, as a full disk would, while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        if (bytes == RLIM_INFINITY) return;
        signal_ = std::signal(SIGXFSZ, SIG_IGN);   // a write past the limit fails instead
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        active_ = true;
    }
    ~FileSizeLimit() {
        if (!active_) return;
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, signal_);
    }

private:
    rlimit saved_{};
    void (*signal_)(int) = nullptr;
    bool active_ = false;
};

TEST_F(SaveWithBackupTest, KeepsTheReplacedFileAsBakAndLosesNothing) {
    const std::string list = "line 1\r\nline 2\r\n";
    const Case cases[] = {
        {"new name", "list.txt", {}, {}, {{"list.txt", list}}, nullptr},
        {"existing name", "list.txt", {{"list.txt", "old"}}, {}, {{"list.txt", list}, {"list.BAK", "old"}}, nullptr},
        {"existing name and an older backup", "list.txt", {{"list.txt", "old"}, {"list.BAK", "older"}}, {},
         {{"list.txt", list}, {"list.BAK", "old"}}, nullptr},
        {"last extension only", "list.2024.txt", {{"list.2024.txt", "old"}}, {},
         {{"list.2024.txt", list}, {"list.2024.BAK", "old"}}, nullptr},
        {"name without extension", "list", {{"list", "old"}}, {}, {{"list", list}, {"list.BAK", "old"}}, nullptr},
        {"dot file", ".list", {{".list", "old"}}, {}, {{".list", list}, {".list.BAK", "old"}}, nullptr},
        {"chosen .BAK name, any case", "list.Bak", {{"list.Bak", "old"}, {"list.BAK", "other"}}, {},
         {{"list.Bak", list}, {"list.BAK", "other"}}, nullptr},
        {"folder that cannot hold files", "blocker/list.txt", {{"blocker", "a file"}}, {},
         {{"blocker", "a file"}}, "Cannot create file \""},
        {"rename refused", "list.txt", {{"list.txt", "old"}}, {"list.BAK"},
         {{"list.txt", "old"}, {"list.BAK", "<dir>"}}, "Unable to create backup file."},
        // The disk fills up after the rename: the old list stays in the backup.
        {"write fails after the backup", "list.txt", {{"list.txt", "old"}}, {}, {{"list.BAK", "old"}},
         "Cannot create file \"", 4},
    };
    TStringList lines;
    lines.Add(QStringLiteral("line 1"));
    lines.Add(QStringLiteral("line 2"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        for (const auto &[name, bytes] : c.before) Write(QString::fromStdString(name), QByteArray::fromStdString(bytes));
        for (const char *folder : c.folders) {
            ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(folder)));
            QFile inner(Path(QString::fromLatin1(folder) + QStringLiteral("/inner")));
            ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
        }
        errors.clear();
        Answer(c.chosen);

        {
            FileSizeLimit limit(c.sizeLimit);
            Application->Dispatch([&] { form->SaveWithBackup(lines, form->SaveDialog1); });
        }

        EXPECT_EQ(Files(), c.after);
        if (c.error) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
        for (const char *folder : c.folders) EXPECT_TRUE(QFile::exists(Path(QString::fromLatin1(folder) + "/inner")));
    }
}

TEST_F(SaveWithBackupTest, OneDialogThatOpensWithTheNameChosenLast) {
    EXPECT_EQ(form->SaveDialog1->Filter(), QStringLiteral("Any File(*.*)|*.*|Text File(*.Txt)|*.Txt"));
    EXPECT_TRUE(form->SaveDialog1->DefaultExt().isEmpty());

    TStringList empty;
    Answer(QStringLiteral("first.txt"));
    form->SaveWithBackup(empty, form->SaveDialog1);
    Answer(std::nullopt);   // cancelled: nothing written, the name stays
    form->SaveWithBackup(empty, form->SaveDialog1);
    Answer(QStringLiteral("second.txt"));
    form->SaveWithBackup(empty, form->SaveDialog1);

    ASSERT_EQ(shownWith.size(), 3u);
    EXPECT_EQ(shownWith[1], Path("first.txt"));
    EXPECT_EQ(shownWith[2], Path("first.txt"));
    // An empty list gives an empty file; the cancelled save made none.
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"first.txt", ""}, {"second.txt", ""}}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SaveWithBackupTest, MemoLinesAreSavedWithCrLf) {
    // Lines the program adds end with CR LF; a last line typed without a break has none.
    TMemo memo;
    memo.Lines()->Add(QStringLiteral("1*E00401000000A001"));
    memo.Lines()->Add(QStringLiteral("4*300833B2DDD9014000000001"));
    Answer(QStringLiteral("added.txt"));
    form->SaveWithBackup(*memo.Lines(), form->SaveDialog1);
    memo.SetText(QStringLiteral("a\nb"));
    Answer(QStringLiteral("typed.txt"));
    form->SaveWithBackup(*memo.Lines(), form->SaveDialog1);
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{
                           {"added.txt", "1*E00401000000A001\r\n4*300833B2DDD9014000000001\r\n"},
                           {"typed.txt", "a\r\nb"}}));
}

}  // namespace
