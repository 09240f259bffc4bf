// Saving a list to a file of the operator's choice, keeping the file it replaces as ".BAK".
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

#include "Main.h"

namespace {

// The name with its extension replaced by ".BAK"; a name without one, or a dot file such as
// ".list", gets ".BAK" added.
QString BackupName(const QString &path, bool &isBackupItself) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0;
    isBackupItself = hasExtension && name.mid(dot).compare(QLatin1String(".BAK"), Qt::CaseInsensitive) == 0;
    const QString base = hasExtension ? name.left(dot) : name;
    return info.dir().filePath(base + QStringLiteral(".BAK"));
}

[[noreturn]] void CannotCreate(const QString &path, const QString &reason) {
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
}

}  // namespace

void TForm1::SaveWithBackup(const TStrings &List, TSaveDialog *Dialog) {
    if (!Dialog || !Dialog->Execute()) return;
    const QString path = Dialog->FileName();

    bool isBackupItself = false;
    const QString backup = BackupName(path, isBackupItself);
    const QFileInfo chosen(path);
    // A ".BAK" name has no backup of its own; it is simply replaced below, never deleted first.
    if (!isBackupItself && chosen.exists() && !chosen.isDir()) {
        // rename() replaces an older backup in the same step, so it is lost only once the new
        // one is in place.
        if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()) != 0)
            throw Exception(QStringLiteral("Unable to create backup file."));
    }

    // Written to a temporary file in the same folder and renamed over the name, so that the
    // name never holds a torn list.
    const QByteArray bytes = List.Text().toLocal8Bit();
    // Unbuffered, so that a short write (a full disk) is seen here and not lost in a flush.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) CannotCreate(path, out.errorString());
    if (out.write(bytes) != bytes.size()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        out.commit();   // drops the temporary file; the name is left as it is
        CannotCreate(path, reason);
    }
    if (!out.commit()) CannotCreate(path, out.errorString());
}
