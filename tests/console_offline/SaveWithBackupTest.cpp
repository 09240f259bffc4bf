// Saving a list with a backup copy of the file it replaces, on a temporary folder.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "SaveFixture.h"

namespace {

class SaveWithBackupTest : public SaveFixture {};

struct Case {
    const char *what;
    QString chosen;                                 // name the operator picks
    std::map<std::string, std::string> before;      // files there before the save
    std::vector<const char *> folders;              // folders there before (each holding "inner")
    std::map<std::string, std::string> after;       // every file after the save
    const char *error;                              // start of the error box text, or null
    rlim_t sizeLimit = RLIM_INFINITY;               // largest file the save may write
    const char *reason = nullptr;                   // end of the error box text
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
        // Names differ by case: only the very backup name goes without a backup.
        {"chosen .bak name in another case", "list.Bak", {{"list.Bak", "old"}, {"list.BAK", "other"}}, {},
         {{"list.Bak", list}, {"list.BAK", "old"}}, nullptr},
        {"chosen .bak name in lower case", "keep.bak", {{"keep.bak", "old"}}, {},
         {{"keep.bak", list}, {"keep.BAK", "old"}}, nullptr},
        {"chosen .BAK name replaced in place", "list.BAK", {{"list.BAK", "old"}, {"list.txt", "other"}}, {},
         {{"list.BAK", list}, {"list.txt", "other"}}, nullptr},
        {"folder that cannot hold files", "blocker/list.txt", {{"blocker", "a file"}}, {},
         {{"blocker", "a file"}}, "Cannot create file \""},
        {"chosen name is a folder", "list.txt", {}, {"list.txt"}, {{"list.txt", "<dir>"}, {"list.txt/inner", ""}},
         "Cannot create file \"", RLIM_INFINITY, "Is a directory"},
        {"rename refused", "list.txt", {{"list.txt", "old"}}, {"list.BAK"},
         {{"list.txt", "old"}, {"list.BAK", "<dir>"}, {"list.BAK/inner", ""}}, "Unable to create backup file."},
        // The new list is written before any name changes: a short write keeps the old one
        // where it was and names the reason.
        {"write fails part way", "list.txt", {{"list.txt", "old"}, {"list.BAK", "older"}}, {},
         {{"list.txt", "old"}, {"list.BAK", "older"}}, "Cannot create file \"", 4, "File too large"},
    };
    TStringList lines;
    lines.Add(QStringLiteral("line 1"));
    lines.Add(QStringLiteral("line 2"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StartWith(c.before);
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
            if (c.reason) {
                EXPECT_TRUE(QString::fromStdString(errors[0]).endsWith(c.reason)) << errors[0];
            }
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

// Saving through a symbolic link replaces the file it points to, keeps the link, and puts the
// backup beside that file; the new file keeps the mode of the one it replaces.
TEST_F(SaveWithBackupTest, SavesThroughLinksAndKeepsTheMode) {
    const std::string list = "line 1\r\n";
    struct LinkCase {
        const char *what;
        QString chosen;
        std::map<std::string, std::string> before;   // files there before the save
        std::map<std::string, std::string> links;    // symbolic links there before, to where
        std::map<std::string, int> modes;            // modes of files there before
        mode_t umask;
        std::map<std::string, std::string> after;    // every entry after the save
        std::map<std::string, int> modesAfter;
        const char *error;                           // the whole error box text ("%1" the folder), or null
    };
    const LinkCase cases[] = {
        {"link to a file beside it", "link.txt", {{"list.txt", "old"}}, {{"link.txt", "list.txt"}}, {}, 022,
         {{"link.txt", "-> list.txt"}, {"list.txt", list}, {"list.BAK", "old"}}, {}, nullptr},
        {"link into another folder", "link.txt", {{"real/list.txt", "old"}, {"real/list.BAK", "older"}},
         {{"link.txt", "real/list.txt"}}, {}, 022,
         {{"link.txt", "-> real/list.txt"}, {"real", "<dir>"}, {"real/list.txt", list}, {"real/list.BAK", "old"}},
         {}, nullptr},
        {"chain of links", "a.txt", {{"list.txt", "old"}}, {{"a.txt", "b.txt"}, {"b.txt", "list.txt"}}, {}, 022,
         {{"a.txt", "-> b.txt"}, {"b.txt", "-> list.txt"}, {"list.txt", list}, {"list.BAK", "old"}}, {}, nullptr},
        // A link to nowhere is refused: no file appears where the operator never looked.
        {"dangling link", "link.txt", {}, {{"link.txt", "missing.txt"}}, {}, 022, {{"link.txt", "-> missing.txt"}},
         {}, "Cannot create file \"%1/link.txt\". The link points to \"missing.txt\", which does not exist."},
        {"links in a loop", "a.txt", {}, {{"a.txt", "b.txt"}, {"b.txt", "a.txt"}}, {}, 022,
         {{"a.txt", "-> b.txt"}, {"b.txt", "-> a.txt"}}, {},
         "Cannot create file \"%1/a.txt\". Too many levels of symbolic links"},
        {"read-only file", "list.txt", {{"list.txt", "old"}}, {}, {{"list.txt", 0444}}, 022,
         {{"list.txt", list}, {"list.BAK", "old"}}, {{"list.txt", 0444}, {"list.BAK", 0444}}, nullptr},
        {"private file", "list.txt", {{"list.txt", "old"}}, {}, {{"list.txt", 0600}}, 022,
         {{"list.txt", list}, {"list.BAK", "old"}}, {{"list.txt", 0600}, {"list.BAK", 0600}}, nullptr},
        {"private file through a link", "link.txt", {{"list.txt", "old"}}, {{"link.txt", "list.txt"}},
         {{"list.txt", 0640}}, 022, {{"link.txt", "-> list.txt"}, {"list.txt", list}, {"list.BAK", "old"}},
         {{"list.txt", 0640}}, nullptr},
        {"new file as the umask allows", "list.txt", {}, {}, {}, 027, {{"list.txt", list}}, {{"list.txt", 0640}},
         nullptr},
    };
    TStringList lines;
    lines.Add(QStringLiteral("line 1"));
    for (const LinkCase &c : cases) {
        SCOPED_TRACE(c.what);
        StartWith(c.before);
        for (const auto &[name, target] : c.links)
            ASSERT_EQ(symlink(target.c_str(), QFile::encodeName(Path(QString::fromStdString(name))).constData()), 0);
        for (const auto &[name, mode] : c.modes)
            ASSERT_EQ(chmod(QFile::encodeName(Path(QString::fromStdString(name))).constData(), mode_t(mode)), 0);
        errors.clear();
        Answer(c.chosen);
        const mode_t saved = umask(c.umask);
        Application->Dispatch([&] { form->SaveWithBackup(lines, form->SaveDialog1); });
        umask(saved);

        EXPECT_EQ(Files(), c.after);
        for (const auto &[name, mode] : c.modesAfter) EXPECT_EQ(Mode(name), mode) << name;
        if (c.error) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], QString::fromLatin1(c.error).replace(QStringLiteral("%1"), dir.path()).toStdString());
        } else {
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
    }
}

}  // namespace
