// Saving a list to a file of the operator's choice, keeping the file it replaces as ".BAK".
#include "SaveWithBackup.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "Main.h"

namespace {

// The name with its extension replaced by ".BAK"; a name without one, or a dot file such as
// ".list", gets ".BAK" added.
QString BackupName(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return folder + base + QStringLiteral(".BAK");
}

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void CannotCreate(const QString &path, const QString &reason) {
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
}

[[noreturn]] void NoBackup() { throw Exception(QStringLiteral("Unable to create backup file.")); }

QByteArray Native(const QString &path) { return QFile::encodeName(path); }

QByteArray RandomSuffix() {
    static const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(".");
    for (int i = 0; i < 6; ++i) suffix += digits[QRandomGenerator::system()->bounded(int(sizeof digits - 1))];
    return suffix;
}

// The file a chain of symbolic links ends at; empty with `error` set when it ends nowhere.
QByteArray LinkTarget(const QByteArray &link, int &error, QByteArray &last) {
    QByteArray current = link;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        if (lstat(current.constData(), &st) != 0) {
            error = errno;
            return {};
        }
        if (!S_ISLNK(st.st_mode)) return current;
        char buffer[PATH_MAX];
        const ssize_t n = readlink(current.constData(), buffer, sizeof buffer);
        if (n < 0 || size_t(n) >= sizeof buffer) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        last = QByteArray(buffer, n);
        if (last.startsWith('/')) {
            current = last;
        } else {
            const qsizetype slash = current.lastIndexOf('/');
            current = current.left(slash + 1) + last;
        }
    }
    error = ELOOP;
    return {};
}

// Writes all of `bytes`; a short write is retried so that the system names why the rest failed.
bool WriteAll(int fd, const QByteArray &bytes, int &error) {
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// A new file beside `target` holding `bytes`, synced, with the mode and owner of `old` when
// there is one; its name, or a raised error naming `shown`.
QByteArray WriteTemporary(const QByteArray &target, const QString &shown, const QByteArray &bytes,
                          const struct stat *old) {
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = target + RandomSuffix();
        // 0666 so that a new file gets what the umask allows, as any newly created file.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) CannotCreate(shown, Reason(errno));
    }
    int error = 0;
    bool ok = true;
    if (old) {
        // Only root may give a file away; anyone else keeps it and, where allowed, its group.
        if (fchown(fd, old->st_uid, old->st_gid) != 0) {
            [[maybe_unused]] const int ignored = fchown(fd, uid_t(-1), old->st_gid);
        }
        // Before the content goes in, so that a private list is never readable by others.
        if (fchmod(fd, old->st_mode & 07777) != 0) {
            error = errno;
            ok = false;
        }
    }
    if (ok) ok = WriteAll(fd, bytes, error);
    if (ok && fdatasync(fd) != 0) {
        error = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        CannotCreate(shown, Reason(error));
    }
    return temporary;
}

// Makes `backup` hold the file now under `target` while `target` keeps it too. Hard links where
// the file system has them; false where it has none, so that the caller renames instead.
bool LinkBackup(const QByteArray &target, const QByteArray &backup) {
    QByteArray linked;
    for (int attempt = 0;; ++attempt) {
        linked = backup + RandomSuffix();
        if (::link(target.constData(), linked.constData()) == 0) break;
        if (errno != EEXIST || attempt == 100) return false;
    }
    // rename() replaces an older backup in the same step.
    const bool renamed = std::rename(linked.constData(), backup.constData()) == 0;
    // A rename between two names of one file does nothing and leaves both.
    ::unlink(linked.constData());
    if (!renamed) NoBackup();
    return true;
}

void SyncFolder(const QByteArray &file) {
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : file.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Some file systems refuse to sync a folder; the content itself is already on disk.
    fsync(fd);
    ::close(fd);
}

}  // namespace

void SaveListFile(const QString &path, const QByteArray &bytes) {
    const QByteArray chosen = Native(path);
    QByteArray target = chosen;
    struct stat st{};
    bool exists = lstat(chosen.constData(), &st) == 0;
    if (!exists && errno != ENOENT) CannotCreate(path, Reason(errno));
    if (exists && S_ISLNK(st.st_mode)) {
        // Saved through: the file the link points to is replaced, with its backup beside it.
        int error = 0;
        QByteArray last;
        target = LinkTarget(chosen, error, last);
        // A link to nowhere is refused rather than followed, so that no file appears at a place
        // the operator never saw in the dialog.
        if (target.isEmpty() && error == ENOENT)
            CannotCreate(path, QStringLiteral("The link points to \"%1\", which does not exist.")
                                   .arg(QFile::decodeName(last)));
        if (target.isEmpty()) CannotCreate(path, Reason(error));
        exists = lstat(target.constData(), &st) == 0;
        if (!exists) CannotCreate(path, Reason(errno));
    }
    if (exists && S_ISDIR(st.st_mode)) CannotCreate(path, Reason(EISDIR));

    const QByteArray temporary = WriteTemporary(target, path, bytes, exists ? &st : nullptr);

    // Only a name whose backup name is that very name goes without a backup (Linux names differ
    // by case: "keep.bak" is kept as "keep.BAK").
    const QByteArray backup = Native(BackupName(QFile::decodeName(target)));
    if (exists && backup != target) {
        try {
            if (!LinkBackup(target, backup) && std::rename(target.constData(), backup.constData()) != 0) NoBackup();
        } catch (...) {
            ::unlink(temporary.constData());
            throw;
        }
    }
    if (std::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        CannotCreate(path, Reason(error));
    }
    SyncFolder(target);
}

void TForm1::SaveWithBackup(const TStrings &List, TSaveDialog *Dialog) {
    if (!Dialog || !Dialog->Execute()) return;
    SaveListFile(Dialog->FileName(), List.Text().toLocal8Bit());
}
