// The core of the control layer: the event types, the exceptions, the application object with
// the one place where every event handler runs, the string lists behind Items and Lines, and
// the mix-in that gives every control its Tag, Enabled, Visible, SetFocus, OnEnter and OnExit.
//
// Naming: VCL names, Qt-free accessors in PascalCase (Text()/SetText(), ItemIndex()/
// SetItemIndex()). The Qt API of each widget stays available underneath.
#pragma once

#include <QApplication>
#include <QFocusEvent>
#include <QContextMenuEvent>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <string>

using TObject = QObject;

// Every event gets the control that raised it, so that one handler can serve several controls.
// Bind a form's method with std::bind_front(&TForm1::Edit1Change, this) or a lambda.
using TNotifyEvent = std::function<void(TObject *Sender)>;
// Key is the typed character: printable ASCII as itself, Backspace 8, Tab 9, Enter 13, Esc 27,
// Ctrl+A..Ctrl+Z 1..26. A character outside ASCII is shown as KeyNonAscii. Setting Key to 0
// drops the keystroke; setting it to another character types that one instead.
using TKeyPressEvent = std::function<void(TObject *Sender, char &Key)>;
constexpr char KeyNonAscii = 127;

// Base of the layer's exceptions; Message is what the error box shows.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const QString &Message() const { return message_; }
    const char *what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// A text that does not convert to a number or a date.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a string list: "List index out of bounds (%d)".
class EListError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be created or written: "Cannot create file "<name>". <reason>".
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// The application object. `Application` always exists; Initialize creates the Qt application
// (given only the program name, so no Qt option on a command line reaches it) unless one exists.
//
// Dispatch is the one place every event handler and timer tick runs: an exception escaping the
// handler is caught there and shown in the standard error box, titled with Title(). Tests call
// SetErrorHook to record the message instead of showing a box. The hook gets the exception's
// message as it is; the box adds a final full stop as the VCL box does.
class TApplication {
public:
    using ErrorHook = std::function<void(const QString &message)>;

    void Initialize(const char *programName = "program");
    int Run();                     // the message loop; returns when the last window closes
    void Terminate();
    void ProcessMessages();

    QString Title() const { return title_; }
    void SetTitle(const QString &title);

    // Runs handler; returns false when it raised (the error has then been shown).
    bool Dispatch(const std::function<void()> &handler);
    void ShowException(const std::exception &e);
    void ShowErrorMessage(const QString &message);
    void SetErrorHook(ErrorHook hook) { errorHook_ = std::move(hook); }
    bool HasErrorHook() const { return static_cast<bool>(errorHook_); }

private:
    QString title_;
    ErrorHook errorHook_;
    QApplication *ownApp_ = nullptr;
};

extern TApplication *const Application;

// Runs an event if one is bound, through Application->Dispatch.
inline bool FireEvent(const TNotifyEvent &event, TObject *sender) {
    if (!event) return true;
    return Application->Dispatch([&] { event(sender); });
}

// A list of strings as the VCL's Items and Lines: every control with items exposes one.
// Text() ends every line with CR LF, as the list files are written; SetText takes CR LF or LF
// as a line end.
class TStrings {
public:
    virtual ~TStrings() = default;
    virtual int Count() const = 0;
    virtual QString Strings(int index) const = 0;   // EListError outside 0..Count()-1
    virtual void SetStrings(int index, const QString &s) = 0;
    virtual void Insert(int index, const QString &s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}

    virtual int Add(const QString &s);
    void AddStrings(const QStringList &list);
    void Assign(const QStringList &list);
    int IndexOf(const QString &s) const;             // case-insensitive, as the VCL
    QStringList ToStringList() const;
    virtual QString Text() const;
    virtual void SetText(const QString &text);
    QString operator[](int index) const { return Strings(index); }

protected:
    [[noreturn]] static void IndexError(int index);
};

// A plain string list, for code that needs one of its own.
class TStringList : public TStrings {
public:
    int Count() const override { return list_.size(); }
    QString Strings(int index) const override;
    void SetStrings(int index, const QString &s) override;
    void Insert(int index, const QString &s) override;
    void Delete(int index) override;
    void Clear() override { list_.clear(); }

private:
    QStringList list_;
};

class TPopupMenu;
void VclPopup(TPopupMenu *menu, const QPoint &globalPos);

// What every control has. Each control is `class TX : public TControlOf<QSomeWidget>` with
// Q_PROPERTY(int Tag ...) so that a .ui file can set it as a dynamic property.
template <class Base>
class TControlOf : public Base {
public:
    using Base::Base;

    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    bool Enabled() const { return this->isEnabled(); }
    void SetEnabled(bool on) { this->setEnabled(on); }
    // The control's own flag: true even while its page is hidden.
    bool Visible() const { return !this->isHidden(); }
    void SetVisible(bool on) { this->setVisible(on); }
    void Show() { this->setVisible(true); }
    void Hide() { this->setVisible(false); }
    void SetFocus() { this->setFocus(Qt::OtherFocusReason); }
    bool Focused() const { return this->hasFocus(); }
    QString Hint() const { return this->toolTip(); }
    void SetHint(const QString &hint) { this->setToolTip(hint); }
    TPopupMenu *PopupMenu() const { return popup_; }
    void SetPopupMenu(TPopupMenu *menu) { popup_ = menu; }

    // Focus moving between controls of the window; not the window losing activation.
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    void focusInEvent(QFocusEvent *e) override {
        Base::focusInEvent(e);
        if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
            FireEvent(OnEnter, this);
    }
    void focusOutEvent(QFocusEvent *e) override {
        Base::focusOutEvent(e);
        if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
            FireEvent(OnExit, this);
    }
    void contextMenuEvent(QContextMenuEvent *e) override {
        if (popup_)
            VclPopup(popup_, e->globalPos());
        else
            Base::contextMenuEvent(e);
    }

private:
    int tag_ = 0;
    TPopupMenu *popup_ = nullptr;
};
