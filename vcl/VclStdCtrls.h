// The standard controls: label, edit, memo, combo box, check box, radio button, button,
// group box, list box and check-list box.
#pragma once

#include "VclCore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QStyleOption>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>

#include <memory>

// A caption. In a .ui: the Qt "text" property.
class TLabel : public TControlOf<QLabel> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    explicit TLabel(QWidget *parent = nullptr);
    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    TNotifyEvent OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
};

// A one-line edit.
// - OnChange fires on every change of the text, the program's SetText included, never when the
//   same text is set again. A handler may set the text again (the nested change fires too).
// - OnKeyPress sees each typed character (see TKeyPressEvent), control characters included:
//   Ctrl+C/V/X arrive as 3/22/24 and do nothing when dropped. Arrows, Delete, Home/End and
//   the context menu do not pass through it.
// - MaxLength (0 = no limit) limits typing and pasting, not SetText. In a .ui either the Qt
//   "maxLength" property or the dynamic "MaxLength" sets it.
// - A text the program sets repaints the edit alone: what lies behind it is kept from the first
//   such change and painted under it, instead of repainting the group box and page around it.
//   The style's frame is kept on that picture too, and redrawn only when its look changes.
class TEdit : public TControlOf<QLineEdit> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
public:
    explicit TEdit(QWidget *parent = nullptr);
    ~TEdit() override;

    QString Text() const { return text(); }
    void SetText(const QString &text);
    void Clear() { SetText(QString()); }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);
    void setMaxLength(int length) { SetMaxLength(length); }   // keeps uic off Qt's own limit
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }
    void SelectAll() { selectAll(); }

    TNotifyEvent OnChange;
    TKeyPressEvent OnKeyPress;

    void setText(const QString &text) { SetText(text); }   // uic's text is the program's too

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void changeEvent(QEvent *e) override;
    void initStyleOption(QStyleOptionFrame *option) const override;

private:
    void TakeBackdrop();
    void DropBackdrop();
    bool FramedReady(const QStyleOptionFrame &panel);
    static void ThinPanel(QStyleOptionFrame *option);
    QPixmap backdrop_;   // what the controls behind it paint under it; null until a text is set
    bool grabbing_ = false;
    // The backdrop with the style's frame drawn on it, for one look of the frame: a rounded,
    // smoothed frame costs more to draw than the text inside it.
    QPixmap framed_;
    QStyle::State framedState_{};
    qint64 framedPalette_ = 0;
    bool framedSafe_ = false;   // the frame alone, drawn over it, changes no pixel
    bool thinPanel_ = false;    // while painting over framed_: the style draws no frame
    class LengthValidator;
    friend class LengthValidator;
    int maxLength_ = 0;
    int lastLength_ = 0;
    QString lastText_;
    bool programText_ = false;
    LengthValidator *validator_;
};

// A multi-line edit.
// - Lines() counts lines as the VCL does: an empty memo has 0 lines, a trailing line break
//   adds none. Lines()->Add appends a line and scrolls to it.
// - OnChange on every change (the program's included); OnKeyPress as TEdit, Enter 13 included.
// - MaxLength (0 = no limit) limits typing and pasting, not the program's own text.
// - Enter and Esc stay in a memo; they never click a form's default or cancel button.
// - While hidden (its page not showing) a memo holds its text without laying it out; the lines
//   are laid out, and an added line scrolled to, once it is shown.
// Scroll bars of a memo, as the VCL names them. A memo without a horizontal bar wraps its long
// lines at its width; one with a horizontal bar keeps each line whole.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TControlOf<QPlainTextEdit> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    // In a .ui: <property name="ScrollBars" stdset="0"><string>ssVertical</string></property>
    Q_PROPERTY(QString ScrollBars READ ScrollBarsName WRITE SetScrollBarsName)
public:
    explicit TMemo(QWidget *parent = nullptr);
    ~TMemo() override;

    TStrings *Lines() { return lines_.get(); }
    QString Text() const { return toPlainText(); }
    void SetText(const QString &text);
    void Clear() { SetText(QString()); }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length) { maxLength_ = length; }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);
    QString ScrollBarsName() const;
    void SetScrollBarsName(const QString &name);

    void ScrollLineDown();   // one line down, as a click on the scroll bar's lower arrow
    void ScrollToTop();
    void ScrollToEnd();

    TNotifyEvent OnChange;
    TKeyPressEvent OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    class MemoLines;
    friend class MemoLines;
    class HeldLayout;
    int Room() const;   // characters that may still be typed; -1 = no limit
    std::unique_ptr<TStrings> lines_;
    HeldLayout *layout_;
    QTextCursor cursorOnShow_;   // after a line added while hidden; null when none
    int maxLength_ = 0;
    TScrollStyle scrollBars_ = ssNone;
};

enum TComboBoxStyle { csDropDown, csDropDownList };

// A combo box, either a drop-down list (csDropDownList, the default) or a list with a typed
// text (csDropDown; in a .ui the Qt "editable" property or the dynamic Style "csDropDown").
// - OnChange only on the operator's choice (each choice, the same item again included) or, in
//   the typed style, each typed change; never on SetItemIndex, SetText or Items changes.
// - SetItemIndex outside 0..count-1 leaves none chosen: ItemIndex() is -1.
// - Typed text gives ItemIndex() -1, even when it matches an item; no completion, no
//   insertion into the items.
class TComboBox : public TControlOf<QComboBox> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString Style READ StyleName WRITE SetStyleName)
public:
    explicit TComboBox(QWidget *parent = nullptr);
    ~TComboBox() override;

    TStrings *Items() { return items_.get(); }
    int ItemIndex() const;
    void SetItemIndex(int index);
    QString Text() const { return currentText(); }
    void SetText(const QString &text);   // typed style: the edit text; list style: the matching item or none
    TComboBoxStyle Style() const { return isEditable() ? csDropDown : csDropDownList; }
    void SetStyle(TComboBoxStyle style);
    QString StyleName() const;
    void SetStyleName(const QString &name);
    void setEditable(bool on);   // keeps uic's editable on the layer's rules

    TNotifyEvent OnChange;
    TKeyPressEvent OnKeyPress;   // typed style only

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class ComboItems;
    void WireEdit();
    std::unique_ptr<TStrings> items_;
    QLineEdit *wired_ = nullptr;   // the typed-style edit already wired
    bool typed_ = false;
};

// A check box. OnClick fires whenever its state changes, by the operator or by SetChecked.
class TCheckBox : public TControlOf<QCheckBox> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    explicit TCheckBox(QWidget *parent = nullptr);
    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool on) { setChecked(on); }
    TNotifyEvent OnClick;
};

// A radio button. Checking one unchecks the other TRadioButtons with the same parent; the layer
// keeps that rule, so "none checked" is a legal state (SetChecked(false) on the checked one).
// OnClick fires when it becomes checked, by the operator or by SetChecked(true). Clicking a
// checked one leaves it checked.
class TRadioButton : public TControlOf<QRadioButton> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    explicit TRadioButton(QWidget *parent = nullptr);
    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool on) { setChecked(on); }
    TNotifyEvent OnClick;

protected:
    void nextCheckState() override;
};

// A push button. Default buttons are clicked by Enter, cancel buttons by Esc (see TForm).
// SetDefault(false) keeps a button out of Enter's reach whatever its kind.
class TButton : public TControlOf<QPushButton> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
public:
    explicit TButton(QWidget *parent = nullptr);
    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    bool Default() const { return default_; }
    void SetDefault(bool on) { default_ = on; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on) { cancel_ = on; }
    // Runs the click as the operator's click would; nothing when disabled.
    virtual void Click();

    TNotifyEvent OnClick;

protected:
    virtual void Clicked();   // the operator's or Click()'s click: fires OnClick

private:
    bool default_ = false;
    bool cancel_ = false;
};

// A group box with a caption (Qt "title" in a .ui).
// DefaultButton names the button of the group that Enter clicks while the focus is on a
// control of the group other than a button (see TForm); in a .ui:
// <property name="DefaultButton" stdset="0"><string>BitBtn22</string></property>.
class TGroupBox : public TControlOf<QGroupBox> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString DefaultButton READ DefaultButton WRITE SetDefaultButton)
public:
    explicit TGroupBox(QWidget *parent = nullptr);
    QString Caption() const { return title(); }
    void SetCaption(const QString &caption) { setTitle(caption); }
    QString DefaultButton() const { return defaultButton_; }
    void SetDefaultButton(const QString &name) { defaultButton_ = name; }

private:
    QString defaultButton_;
};

// A list of strings with one chosen (ItemIndex, -1 none). OnClick on the operator's choice.
class TListBox : public TControlOf<QListWidget> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    explicit TListBox(QWidget *parent = nullptr);
    ~TListBox() override;
    TStrings *Items() { return items_.get(); }
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int index);
    int Count() const { return count(); }
    void Clear() { items_->Clear(); }

    TNotifyEvent OnClick;

protected:
    class ListItems;
    friend class ListItems;
    std::unique_ptr<TStrings> items_;
    bool checkable_ = false;   // new items get a check mark (TCheckListBox)
};

// A list box whose items carry check marks. OnClickCheck when the operator toggles one;
// SetChecked changes a mark without the event.
// - Columns (0 = one plain column): the items run top to bottom through that many columns of
//   equal width, scrolling sideways. In a .ui the dynamic "Columns" property sets it.
// - An item whose ItemEnabled is false is shown greyed and the operator cannot toggle it;
//   SetChecked still sets its mark. New items are enabled.
class TCheckListBox : public TListBox {
    Q_OBJECT
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
public:
    explicit TCheckListBox(QWidget *parent = nullptr);
    bool Checked(int index) const;
    void SetChecked(int index, bool on);
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool on);
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    TNotifyEvent OnClickCheck;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void FitColumns();
    bool settingCheck_ = false;
    int columns_ = 0;
};
