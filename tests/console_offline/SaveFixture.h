// The console window with its save dialog answering a name in a temporary folder, and a view of
// every file of that folder, for the tests of the save with a backup copy.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ConsoleFixture.h"

class SaveFixture : public ConsoleFixture {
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
        const QString path = Path(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // An empty folder to start a case from.
    void Empty() {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
    }
    // A folder holding just `files` (name to bytes) to start a case from.
    void StartWith(const std::map<std::string, std::string> &files) {
        Empty();
        for (const auto &[name, bytes] : files) Write(QString::fromStdString(name), QByteArray::fromStdString(bytes));
    }

    // Every entry of the folder and those below, by its path in the folder: a file shows its
    // bytes, a folder "<dir>", a symbolic link "-> " and where it points.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            const std::string name = QDir(dir.path()).relativeFilePath(info.filePath()).toStdString();
            if (info.isSymLink()) {
                char target[4096];
                const ssize_t n = readlink(QFile::encodeName(info.filePath()).constData(), target, sizeof target);
                files[name] = "-> " + std::string(target, size_t(n > 0 ? n : 0));
            } else if (info.isDir()) {
                files[name] = "<dir>";
            } else {
                QFile f(info.filePath());
                EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
                files[name] = f.readAll().toStdString();
            }
        }
        return files;
    }

    // The permission bits of a file of the folder, or -1 when it has none.
    int Mode(const std::string &name) const {
        struct stat st{};
        if (lstat(QFile::encodeName(Path(QString::fromStdString(name))).constData(), &st) != 0) return -1;
        return int(st.st_mode & 07777);
    }

    QTemporaryDir dir;
    std::vector<QString> shownWith;
};
