/*
 * Runs the file dialogs, either through a shared static test hook or through a QFileDialog set up
 * from the object's fields. QtFilters turns the VCL filter text into Qt name filters. Execute uses
 * them, maps FilterIndex to the selected filter and writes the chosen file and filter back into
 * the fields.
 */
#include "VclDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// A function-local static, so one hook serves every open and save dialog.
TOpenDialog::TestHook &Hook() {
    static TOpenDialog::TestHook hook;
    return hook;
}
}  // namespace

TOpenDialog::TOpenDialog(QObject *owner) : QObject(owner) {}

TSaveDialog::TSaveDialog(QObject *owner) : TOpenDialog(owner) {}

void TOpenDialog::SetTestHook(TestHook hook) {
    Hook() = std::move(hook);
}

QStringList TOpenDialog::QtFilters(const QString &vclFilter) {
    // "Text files (*.txt)|*.txt|All (*.*)|*.*": pairs of a description and its patterns.
    const QStringList parts = vclFilter.split(QLatin1Char('|'));
    QStringList out;
    // Walks the text in pairs and ignores a trailing description that has no patterns. For
    // example, "Text (*.txt)|*.txt;*.log|All (*.*)|*.*" gives "Text (*.txt *.log)" and "All (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        QString name = parts[i];
        const int paren = name.indexOf(QLatin1Char('('));
        // Drops the description's own bracketed patterns so that the real ones are not shown
        // twice.
        if (paren >= 0) name = name.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return out;
}

bool TOpenDialog::Execute() {
    // When a hook is set, no dialog is built and the hook's answer is returned as is.
    if (Hook()) return Hook()(*this);
    QFileDialog dialog(qobject_cast<QWidget *>(parent()), title_);
    dialog.setAcceptMode(IsSave() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(IsSave() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (IsSave()) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // "*.Txt" also shows "list.txt", as on the platform the filters come from.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    const QStringList filters = QtFilters(filter_);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // An index outside 1..count leaves Qt's first filter selected.
        if (filterIndex_ >= 1 && filterIndex_ <= filters.size()) dialog.selectNameFilter(filters[filterIndex_ - 1]);
    }
    if (!defaultExt_.isEmpty()) dialog.setDefaultSuffix(defaultExt_);
    QString dir = initialDir_;
    if (!fileName_.isEmpty()) {
        const QFileInfo info(fileName_);
        // A set InitialDir takes precedence over the folder of the preset file name.
        if (dir.isEmpty()) dir = info.absolutePath();
        dialog.selectFile(info.fileName());
    }
    if (!dir.isEmpty()) dialog.setDirectory(dir);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName_ = dialog.selectedFiles().front();
    // indexOf gives -1 when the filter is not found or there are no filters, so FilterIndex then
    // becomes 0.
    filterIndex_ = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}
