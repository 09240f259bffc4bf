// Writing a list file so that the file it replaces is kept as ".BAK" and a failure loses nothing.
#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` under `path`, keeping the file it replaces as its ".BAK" beside it. The new
// content is written and synced before any name changes, so the old list stays whole under the
// name or the backup name whatever happens. A symbolic link is saved through: the file it points
// to is replaced and the link stays. Raises "Unable to create backup file." when the backup cannot
// be made and EFCreateError when the file cannot be written; in both cases the old file is kept.
void SaveListFile(const QString &path, const QByteArray &bytes);
