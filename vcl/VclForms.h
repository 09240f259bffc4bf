// The form: the base of each program's TForm1.
#pragma once

#include "VclCore.h"

#include <QPointer>
#include <QWidget>

class TButton;

// A main window with the VCL's form rules:
// - OnShow runs when the program shows the window, not again when the operator restores it
//   from minimised.
// - Fixed size (the size the layout gives, or SetFixedClientSize), centred on the screen at its
//   first show, title bar with system menu, minimise and close, no maximise.
// - Enter and Esc, unless the focus is in a memo (a memo keeps both keys): Enter clicks the
//   focused button; with the focus elsewhere, an enabled default button (TButton::Default,
//   the bkOK and bkYes kinds) that is visible, i.e. on the shown page. Esc clicks an enabled
//   visible cancel button (bkCancel, bkNo). When several qualify, the one in the innermost group
//   box or page that also holds the focused control wins, else the first in tab order.
//   A group box with a DefaultButton decides Enter for the controls inside it: that button when
//   it is enabled and visible, else none. Outside such groups a shown page (TTabSheet) with a
//   DefaultButton decides alike, wherever the focus is; the innermost page holding the focus
//   first, else the innermost shown one.
//   A key no button takes goes on to the focused control (an edit's OnKeyPress sees 13/27).
// - Close() closes the window; OnClose runs first.
// - FindControl<T>("Edit1") finds a control by its objectName.
class TForm : public TControlOf<QWidget> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    explicit TForm(QWidget *parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption) { setWindowTitle(caption); }
    void SetFixedClientSize(int width, int height);
    void Close() { close(); }

    template <class T>
    T *FindControl(const QString &name) const { return findChild<T *>(name); }

    // The button Enter or Esc would click now (null when none); key is Qt::Key_Return or
    // Qt::Key_Escape. Public so tests can check the choice.
    TButton *DialogKeyTarget(int key) const;
    // The same, for a key typed into the control `from`.
    TButton *DialogKeyTarget(int key, QWidget *from) const;

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool placed_ = false;
    // The key event last seen and the control it went to first, to know Qt's copies of it
    // handed to the parents of a control that ignored it.
    const QEvent *lastKey_ = nullptr;
    quint64 lastStamp_ = 0;
    QPointer<QWidget> lastReceiver_;
};
