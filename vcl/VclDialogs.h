// File dialogs.
#pragma once

#include "VclCore.h"

#include <QObject>

// Execute shows the dialog and returns true when the operator chose a file, then in FileName.
// Filter is in the VCL form "Text files (*.txt)|*.txt|All files (*.*)|*.*"; "*.*" matches every
// name, those without a dot included, and patterns match in any letter case.
// Tests call TOpenDialog::SetTestHook: the hook answers instead of a dialog (it may set
// FileName and returns what Execute returns). The hook serves TSaveDialog too (see IsSave).
class TOpenDialog : public QObject {
    Q_OBJECT
public:
    using TestHook = std::function<bool(TOpenDialog &dialog)>;

    explicit TOpenDialog(QObject *owner = nullptr);
    virtual bool Execute();
    QString FileName() const { return fileName_; }
    void SetFileName(const QString &name) { fileName_ = name; }
    QString Filter() const { return filter_; }
    void SetFilter(const QString &filter) { filter_ = filter; }
    int FilterIndex() const { return filterIndex_; }        // 1-based, as the VCL
    void SetFilterIndex(int index) { filterIndex_ = index; }
    QString InitialDir() const { return initialDir_; }
    void SetInitialDir(const QString &dir) { initialDir_ = dir; }
    QString DefaultExt() const { return defaultExt_; }      // without the dot: "txt"
    void SetDefaultExt(const QString &ext) { defaultExt_ = ext; }
    QString Title() const { return title_; }
    void SetTitle(const QString &title) { title_ = title; }
    virtual bool IsSave() const { return false; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    static void SetTestHook(TestHook hook);
    // The Qt name filters of a VCL filter text: "Text files (*.txt)" and so on.
    static QStringList QtFilters(const QString &vclFilter);

protected:
    QString fileName_, filter_, initialDir_, defaultExt_, title_;
    int filterIndex_ = 1;
    int tag_ = 0;
};

// The save dialog: replaces an existing file without a question; adds DefaultExt to a name
// without one.
class TSaveDialog : public TOpenDialog {
    Q_OBJECT
public:
    explicit TSaveDialog(QObject *owner = nullptr);
    bool IsSave() const override { return true; }
};
