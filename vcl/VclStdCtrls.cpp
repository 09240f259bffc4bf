/*
 * Implements the standard controls over their Qt widgets and turns Qt signals into the VCL-style
 * event members through FireEvent. Keys typed into an edit, a memo or a typed combo first go
 * through FilterKey. It gives each key a character code, hands that code by reference to
 * OnKeyPress inside Application->Dispatch, and says whether the key passes, is dropped or is
 * replaced. Item lists are TStrings adapters that turn index calls into calls on the owning
 * widget. Flags set around the code's own calls (programText_, settingCheck_, typed_) let
 * validators and handlers tell the program's changes from the operator's.
 */
#include "VclStdCtrls.h"
#include "VclKeys.h"

#include <QAbstractItemView>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QValidator>

#include <algorithm>

namespace vcl_detail {

namespace {

// The character code an edit control receives for a key, or -1 when the key types nothing.
int CharCode(const QKeyEvent *e, QChar typed) {
    // Ctrl with a letter, without Alt, gives a control code: Ctrl+C is 'C'-'A'+1 = 3 and Ctrl+V is
    // 22, whatever text Qt reports.
    const Qt::KeyboardModifiers mods = e->modifiers();
    const int key = e->key();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return key - Qt::Key_A + 1;
    // These keys have fixed codes whatever their text; Tab, Backtab and Delete give -1, so they
    // never reach the handler and Qt handles them.
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return -1;
    default: break;
    }
    // Returns -1 for a null character, which is what FilterKey's probe with QChar() relies on.
    if (typed.isNull()) return -1;
    const ushort u = typed.unicode();
    if (u == 127) return -1;
    // Every non-ASCII character collapses to KeyNonAscii; FilterKey keeps the real character when
    // the handler leaves that code unchanged.
    return u < 128 ? u : KeyNonAscii;
}

}  // namespace

// With no handler, every key passes untouched; the caller acts on the result and, for Replace, on
// replacement.
KeyOutcome FilterKey(QKeyEvent *e, TObject *sender, const TKeyPressEvent &handler, QString &replacement) {
    if (!handler) return KeyOutcome::Pass;
    const QString text = e->text();
    const QChar first = text.isEmpty() ? QChar() : text.front();
    // A key with a character code but no text (Ctrl+V, Backspace under some platforms) is one
    // character; otherwise each typed character goes through the handler.
    const bool single = text.size() <= 1 || CharCode(e, QChar()) >= 0;
    // Single path example: Ctrl+V has text "\x16" of size 1 and code 22; if the handler sets 0 the
    // paste is dropped.
    if (single) {
        const int code = CharCode(e, first);
        if (code < 0) return KeyOutcome::Pass;
        char k = static_cast<char>(code);
        const char before = k;
        // A false result from Dispatch drops the key just as a handler that sets the code to 0
        // does.
        bool ok = Application->Dispatch([&] { handler(sender, k); });
        if (!ok || k == 0) return KeyOutcome::Drop;
        // An unchanged code lets Qt type the original key itself, so a non-ASCII character keeps
        // its true value.
        if (k == before) return KeyOutcome::Pass;
        // A changed code becomes one Latin-1 character; for example, a handler turning 'a' (97)
        // into 'A' (65) gives the replacement "A".
        replacement = QString(QChar(static_cast<uchar>(k)));
        return KeyOutcome::Replace;
    }
    // Several characters in one event (an input method's commit) are filtered one by one; dropped
    // ones are left out of out.
    QString out;
    bool changed = false;
    for (QChar c : text) {
        const int code = CharCode(e, c);
        // Characters without a code still reach the handler, as KeyNonAscii.
        char k = static_cast<char>(code < 0 ? KeyNonAscii : code);
        const char before = k;
        if (!Application->Dispatch([&] { handler(sender, k); }) || k == 0) {
            changed = true;
            continue;
        }
        if (k == before) {
            out += c;
        } else {
            out += QChar(static_cast<uchar>(k));
            changed = true;
        }
    }
    if (!changed) return KeyOutcome::Pass;
    // All characters dropped means nothing to insert, so the whole key is dropped.
    if (out.isEmpty()) return KeyOutcome::Drop;
    replacement = out;
    return KeyOutcome::Replace;
}

}  // namespace vcl_detail

using vcl_detail::FilterKey;
using vcl_detail::KeyOutcome;

// ---- TLabel

TLabel::TLabel(QWidget *parent) : TControlOf<QLabel>(parent) {}

// OnClick fires on any mouse release over the label, whatever the button, after Qt's own handling.
void TLabel::mouseReleaseEvent(QMouseEvent *e) {
    QLabel::mouseReleaseEvent(e);
    FireEvent(OnClick, this);
}

// ---- TEdit

// Trims what the operator types or pastes to MaxLength; the program's own text passes.
class TEdit::LengthValidator : public QValidator {
public:
    explicit LengthValidator(TEdit *edit) : QValidator(edit), edit_(edit) {}
    // Runs on each operator edit and always accepts, cutting the excess instead of refusing the
    // input.
    State validate(QString &input, int &pos) const override {
        const int max = edit_->maxLength_;
        // A text set by the program and a limit of 0 are never cut.
        if (edit_->programText_ || max <= 0) return Acceptable;
        // Text already longer than the limit (set by the program) may stay that long but not grow.
        // Example: max 5, last length 3, seven characters at pos 7 give excess 2, so characters 5
        // and 6 go and pos becomes 5.
        const int allowed = std::max(max, edit_->lastLength_);
        const int excess = static_cast<int>(input.size()) - allowed;
        if (excess > 0) {
            const int from = std::max(0, pos - excess);
            input.remove(from, pos - from);
            pos = from;
        }
        return Acceptable;
    }

private:
    TEdit *edit_;
};

// The validator is a child of the edit, so Qt deletes it with the edit.
TEdit::TEdit(QWidget *parent) : TControlOf<QLineEdit>(parent), validator_(new LengthValidator(this)) {
    setValidator(validator_);
    // lastLength_ is what the validator compares against, so it must follow each accepted text.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) {
        // Qt also signals an edit that the length limit undid; that is no change.
        if (t == lastText_) return;
        lastText_ = t;
        lastLength_ = static_cast<int>(t.size());
        FireEvent(OnChange, this);
    });
}

TEdit::~TEdit() = default;

void TEdit::SetText(const QString &t) {
    // Setting the same text returns at once, so no OnChange fires.
    if (t == text()) return;
    // Grabbed on the first change made while visible; later changes reuse it until DropBackdrop
    // clears it.
    if (backdrop_.isNull() && isVisible()) TakeBackdrop();
    // Saved and restored rather than cleared, so an OnChange handler that sets the text again does
    // not end the outer call's bypass early.
    const bool saved = programText_;
    programText_ = true;
    QLineEdit::setText(t);
    programText_ = saved;
}

// A count shown each tick would otherwise repaint every page and box behind the edit too.
void TEdit::TakeBackdrop() {
    // Grabs the window's area under the edit; grabbing_ makes the edit paint nothing during the
    // grab, so the picture shows only what lies behind it.
    QWidget *top = window();
    if (top == this) return;
    grabbing_ = true;
    backdrop_ = top->grab(QRect(mapTo(top, QPoint(0, 0)), size()));
    grabbing_ = false;
    // WA_OpaquePaintEvent tells Qt the edit covers all its pixels, so the widgets behind are not
    // repainted under it.
    if (!backdrop_.isNull()) setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void TEdit::DropBackdrop() {
    // Clearing both pixmaps forces a fresh grab, and a fresh frame check, on the next SetText
    // while visible.
    if (backdrop_.isNull()) return;
    backdrop_ = QPixmap();
    framed_ = QPixmap();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// Draws the frame for this look onto a copy of the backdrop, once, and checks that the style's
// panel without its frame, drawn over that, leaves every pixel as it was: only then may a
// paint skip the frame.
bool TEdit::FramedReady(const QStyleOptionFrame &panel) {
    // The cache key is the frame state plus the palette's cache key; the same look returns the
    // earlier verdict without drawing.
    const qint64 paletteKey = panel.palette.cacheKey();
    if (!framed_.isNull() && framedState_ == panel.state && framedPalette_ == paletteKey) return framedSafe_;
    framed_ = backdrop_;
    framedState_ = panel.state;
    framedPalette_ = paletteKey;
    {
        QPainter p(&framed_);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    }
    QPixmap check = framed_;
    {
        QStyleOptionFrame thin = panel;
        ThinPanel(&thin);
        QPainter p(&check);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &thin, &p, this);
    }
    // Pixel-for-pixel equality of the two images is the test; if it fails, paints draw the plain
    // backdrop and the full panel.
    framedSafe_ = check.toImage() == framed_.toImage();
    return framedSafe_;
}

// The same contents rectangle, with neither the frame around it nor the fill under it: both are
// on the kept picture already. The text's own colours come from the edit, not from this option.
void TEdit::ThinPanel(QStyleOptionFrame *option) {
    // Shrinks the rectangle by the frame width on each side: with a line width of 1, a rectangle
    // at 0,0 of 100×24 becomes 1,1 of 98×22.
    const int w = option->lineWidth;
    option->rect.adjust(w, w, -w, -w);
    option->lineWidth = 0;
    option->palette.setBrush(QPalette::Base, Qt::NoBrush);
}

void TEdit::initStyleOption(QStyleOptionFrame *option) const {
    QLineEdit::initStyleOption(option);
    // thinPanel_ is true only during the base paint in paintEvent, so other callers of this method
    // get the full option.
    if (thinPanel_) ThinPanel(option);
}

void TEdit::paintEvent(QPaintEvent *e) {
    if (grabbing_) return;   // the backdrop is what lies behind, without the edit
    if (!backdrop_.isNull()) {
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        // The frame picture is used only when the style draws a frame and its thin panel was shown
        // to change no pixel.
        const bool framed = panel.lineWidth > 0 && FramedReady(panel);
        {
            QPainter p(this);
            p.drawPixmap(0, 0, framed ? framed_ : backdrop_);
        }
        // Reset straight after the base paint, so style options built for sizing or later paints
        // are complete.
        thinPanel_ = framed;
        QLineEdit::paintEvent(e);
        thinPanel_ = false;
        return;
    }
    QLineEdit::paintEvent(e);
}

void TEdit::resizeEvent(QResizeEvent *e) {
    // A new size, position, visibility or look makes the kept picture stale, so each of these
    // handlers drops it.
    DropBackdrop();
    QLineEdit::resizeEvent(e);
}

void TEdit::moveEvent(QMoveEvent *e) {
    DropBackdrop();
    QLineEdit::moveEvent(e);
}

void TEdit::hideEvent(QHideEvent *e) {
    DropBackdrop();
    QLineEdit::hideEvent(e);
}

void TEdit::changeEvent(QEvent *e) {
    switch (e->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::ParentChange:
    case QEvent::FontChange:
    case QEvent::ActivationChange: DropBackdrop(); break;
    default: break;
    }
    QLineEdit::changeEvent(e);
}

void TEdit::SetMaxLength(int length) {
    // A negative limit becomes 0, no limit; Qt's own maxLength is left as it is.
    maxLength_ = std::max(0, length);
}

void TEdit::keyPressEvent(QKeyEvent *e) {
    QString replacement;
    switch (FilterKey(e, this, OnKeyPress, replacement)) {
    case KeyOutcome::Pass: QLineEdit::keyPressEvent(e); return;
    case KeyOutcome::Drop: e->accept(); return;
    case KeyOutcome::Replace:
        e->accept();
        // A handler that turns a key into 8 gets a real backspace, not an inserted control
        // character.
        if (replacement == QStringLiteral("\b"))
            backspace();
        else if (!isReadOnly())
            insert(replacement);
        return;
    }
}

// ---- TMemo

// Lines as the VCL counts them: a last empty line (after a final line break) is not a line.
class TMemo::MemoLines : public TStrings {
public:
    explicit MemoLines(TMemo *memo) : memo_(memo) {}
    // A document always has at least one block. An empty memo has one empty block and counts 0;
    // "a\nb\n" has three blocks and counts 2.
    int Count() const override {
        const QTextDocument *doc = memo_->document();
        const int blocks = doc->blockCount();
        return doc->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
    }
    QString Strings(int index) const override {
        // Out-of-range reads give an empty string, not IndexError.
        if (index < 0 || index >= Count()) return QString();
        return memo_->document()->findBlockByNumber(index).text();
    }
    void SetStrings(int index, const QString &s) override {
        if (index < 0 || index >= Count()) IndexError(index);
        QTextCursor c(memo_->document()->findBlockByNumber(index));
        // Selects from the line's start to its end, so the line break after it stays.
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.insertText(s);
    }
    // Indexes outside 0..blockCount are ignored silently. Example: text "a" (one block), Insert(1)
    // appends "\nb"; text "a\n" (two blocks), Insert(1) puts "b\n" at the empty last block, giving
    // "a\nb\n".
    void Insert(int index, const QString &s) override {
        QTextDocument *doc = memo_->document();
        const int blocks = doc->blockCount();
        if (index < 0 || index > blocks) return;
        QTextCursor c(doc);
        if (index < blocks) {
            c.setPosition(doc->findBlockByNumber(index).position());
            c.insertText(s + QLatin1Char('\n'));
        } else {
            c.movePosition(QTextCursor::End);
            c.insertText(QLatin1Char('\n') + s);
        }
        // Placing the edit's cursor walks every line above it; a hidden memo does that once shown.
        if (memo_->isVisible()) {
            // c sits after the inserted text, so the view scrolls to the new line.
            memo_->setTextCursor(c);
            memo_->ensureCursorVisible();
        } else {
            memo_->cursorOnShow_ = c;
        }
    }
    void Delete(int index) override {
        if (index < 0 || index >= Count()) IndexError(index);
        QTextDocument *doc = memo_->document();
        QTextCursor c(doc->findBlockByNumber(index));
        // A line that is not last is removed with its own line break.
        if (index + 1 < doc->blockCount()) {
            c.setPosition(doc->findBlockByNumber(index + 1).position(), QTextCursor::KeepAnchor);
        } else {
            c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            if (index > 0) {
                // The last line goes with the break before it.
                const int end = c.position();
                // The position is the end of the previous line, before its break. Example: "a\nb",
                // Delete(1): block 0 has position 0 and length 2, so the selection runs from 1 to
                // the end and "a" is left.
                c.setPosition(doc->findBlockByNumber(index - 1).position() + doc->findBlockByNumber(index - 1).length() - 1);
                c.setPosition(end, QTextCursor::KeepAnchor);
            }
        }
        c.removeSelectedText();
    }
    void Clear() override { memo_->SetText(QString()); }
    // The lines with CR LF between them; a line the program added ends with one too, as its
    // line break is part of the text.
    QString Text() const override {
        QString text = memo_->toPlainText();
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return text;
    }
    void SetText(const QString &text) override { memo_->SetText(text); }

private:
    TMemo *memo_;
};

// The plain-text layout, except that while the memo is hidden a block not yet laid out stays so:
// it has no place yet (an invalid rectangle), which Qt's edit takes as "nothing to show or scroll
// to". Shown again, the blocks are laid out as they come into view, as after setPlainText.
class TMemo::HeldLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;
    bool held = true;
    // A block whose layout has no lines has never been laid out; while held, it gets no rectangle.
    QRectF blockBoundingRect(const QTextBlock &block) const override {
        if (held && block.isValid() && block.layout()->lineCount() == 0) return QRectF();
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }
};

// Its own document carries HeldLayout, a QPlainTextDocumentLayout as QPlainTextEdit requires. The
// widget's font is set on the document because a new document does not take it.
TMemo::TMemo(QWidget *parent) : TControlOf<QPlainTextEdit>(parent), lines_(std::make_unique<MemoLines>(this)) {
    // A log on a page not shown takes many lines a second; laying each out would be wasted.
    auto *doc = new QTextDocument(this);
    layout_ = new HeldLayout(doc);
    doc->setDocumentLayout(layout_);
    doc->setDefaultFont(font());
    setDocument(doc);
    setTabChangesFocus(true);
    // Starts as ssNone: no scroll bars, lines wrapped at the width.
    SetScrollBars(ssNone);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { FireEvent(OnChange, this); });
}

TMemo::~TMemo() = default;

namespace {
// Indexed by TScrollStyle, in the same order as the enum.
constexpr const char *kScrollStyleNames[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
}

void TMemo::showEvent(QShowEvent *e) {
    // The hold is released before Qt's show handling so the layout can lay out the visible blocks;
    // a cursor saved while hidden is placed afterwards.
    layout_->held = false;
    QPlainTextEdit::showEvent(e);
    if (!cursorOnShow_.isNull()) {
        setTextCursor(cursorOnShow_);
        cursorOnShow_ = QTextCursor();
        ensureCursorVisible();
    }
}

void TMemo::hideEvent(QHideEvent *e) {
    QPlainTextEdit::hideEvent(e);
    // Held again after hiding, so lines added to a hidden memo are not laid out.
    layout_->held = true;
}

void TMemo::SetScrollBars(TScrollStyle style) {
    scrollBars_ = style;
    const bool vertical = style == ssVertical || style == ssBoth;
    const bool horizontal = style == ssHorizontal || style == ssBoth;
    // Bars are always on or always off, never as needed; a horizontal bar also turns wrapping off.
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setLineWrapMode(horizontal ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

QString TMemo::ScrollBarsName() const { return QString::fromLatin1(kScrollStyleNames[scrollBars_]); }

void TMemo::SetScrollBarsName(const QString &name) {
    // An unknown name leaves the scroll bars unchanged.
    for (int i = 0; i < 4; ++i)
        if (name == QLatin1String(kScrollStyleNames[i])) return SetScrollBars(static_cast<TScrollStyle>(i));
}

void TMemo::SetText(const QString &text) {
    // The same text returns at once and fires no OnChange.
    if (text == toPlainText()) return;
    // A cursor saved for showing refers to the old text, so it is dropped.
    cursorOnShow_ = QTextCursor();
    setPlainText(text);
}

int TMemo::Room() const {
    if (maxLength_ <= 0) return -1;
    // characterCount includes the final paragraph separator, hence -1.
    const int length = document()->characterCount() - 1;
    const int selected = static_cast<int>(textCursor().selectedText().size());
    // Selected text counts as room because typing replaces it. Example: limit 10, 8 characters, 3
    // selected: room is 5.
    return std::max(0, maxLength_ - length + selected);
}

void TMemo::ScrollLineDown() {
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void TMemo::ScrollToTop() {
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void TMemo::ScrollToEnd() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TMemo::keyPressEvent(QKeyEvent *e) {
    QString replacement;
    KeyOutcome outcome = FilterKey(e, this, OnKeyPress, replacement);
    if (outcome == KeyOutcome::Pass && maxLength_ > 0 && !isReadOnly()) {
        // Typed characters count against MaxLength; Enter counts as one.
        QString typed = e->text();
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) typed = QStringLiteral("\n");
        // Only printable input counts against the limit; control characters and keys without text
        // go to Qt unchanged.
        const bool types = !typed.isEmpty() && typed.front().unicode() >= 32 && typed.front().unicode() != 127;
        if (types || typed == QStringLiteral("\n")) {
            const int room = Room();
            if (room == 0) {
                e->accept();
                return;
            }
            // An input method's several characters are cut to the room: room 2 and "abc" give
            // "ab".
            if (room > 0 && typed.size() > room) {
                replacement = typed.left(room);
                outcome = KeyOutcome::Replace;
            }
        }
    }
    switch (outcome) {
    case KeyOutcome::Pass: QPlainTextEdit::keyPressEvent(e); return;
    case KeyOutcome::Drop: e->accept(); return;
    case KeyOutcome::Replace: {
        e->accept();
        if (isReadOnly()) return;
        QTextCursor c = textCursor();
        if (replacement == QStringLiteral("\b")) {
            c.deletePreviousChar();
        } else {
            // Room is checked again so a handler's replacement also respects MaxLength.
            const int room = Room();
            c.insertText(room >= 0 ? replacement.left(room) : replacement);
        }
        setTextCursor(c);
        return;
    }
    }
}

void TMemo::insertFromMimeData(const QMimeData *source) {
    // With no limit, or data without text, Qt's own paste and drop apply.
    if (maxLength_ <= 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const int room = Room();
    // Paste and drop are cut to the room; with room 0 nothing is inserted.
    QString text = source->text().left(room);
    if (text.isEmpty()) return;
    textCursor().insertText(text);
    ensureCursorVisible();
}

// ---- TComboBox

class TComboBox::ComboItems : public TStrings {
public:
    explicit ComboItems(TComboBox *combo) : combo_(combo) {}
    int Count() const override { return combo_->count(); }
    QString Strings(int index) const override {
        if (index < 0 || index >= combo_->count()) IndexError(index);
        return combo_->itemText(index);
    }
    void SetStrings(int index, const QString &s) override {
        if (index < 0 || index >= combo_->count()) IndexError(index);
        combo_->setItemText(index, s);
    }
    void Insert(int index, const QString &s) override {
        if (index < 0 || index > combo_->count()) IndexError(index);
        const QString text = combo_->currentText();
        const int current = combo_->currentIndex();
        combo_->insertItem(index, s);
        // A list given its first item chooses nothing, as the VCL's does.
        if (current < 0) {
            combo_->setCurrentIndex(-1);
            if (combo_->isEditable()) combo_->setEditText(text);
        }
    }
    void Delete(int index) override {
        if (index < 0 || index >= combo_->count()) IndexError(index);
        combo_->removeItem(index);
    }
    void Clear() override {
        const QString text = combo_->currentText();
        combo_->clear();
        // Clearing the items keeps the typed text of the editable style.
        if (combo_->isEditable()) combo_->setEditText(text);
    }

private:
    TComboBox *combo_;
};

TComboBox::TComboBox(QWidget *parent) : TControlOf<QComboBox>(parent), items_(std::make_unique<ComboItems>(this)) {
    // NoInsert stops the operator's typed text from being added as an item.
    setInsertPolicy(QComboBox::NoInsert);
    // activated comes only from the operator's choice, so a choice clears typed_ and fires
    // OnChange, while the program's changes fire nothing.
    connect(this, &QComboBox::activated, this, [this](int) {
        typed_ = false;
        FireEvent(OnChange, this);
    });
}

TComboBox::~TComboBox() = default;

int TComboBox::ItemIndex() const {
    return typed_ ? -1 : currentIndex();
}

void TComboBox::SetItemIndex(int index) {
    typed_ = false;
    // Any index outside 0..count-1 becomes -1; the editable style also clears its text.
    if (index < 0 || index >= count()) index = -1;
    setCurrentIndex(index);
    if (index < 0 && isEditable()) setEditText(QString());
}

void TComboBox::SetText(const QString &text) {
    if (isEditable()) {
        // In the editable style, only an exact, case-sensitive match chooses an item; any other
        // text counts as typed.
        const int i = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (i >= 0) {
            setCurrentIndex(i);
            typed_ = false;
        } else {
            typed_ = true;
        }
        setEditText(text);
        return;
    }
    // The list style matches case-insensitively; no match leaves nothing chosen.
    const int i = findText(text, Qt::MatchFixedString);
    SetItemIndex(i);
}

void TComboBox::SetStyle(TComboBoxStyle style) {
    setEditable(style == csDropDown);
}

QString TComboBox::StyleName() const {
    return isEditable() ? QStringLiteral("csDropDown") : QStringLiteral("csDropDownList");
}

void TComboBox::SetStyleName(const QString &name) {
    SetStyle(name == QLatin1String("csDropDown") ? csDropDown : csDropDownList);
}

// Hides QComboBox's setEditable, so uic's call also wires the new edit.
void TComboBox::setEditable(bool on) {
    QComboBox::setEditable(on);
    if (on) WireEdit();
}

void TComboBox::WireEdit() {
    QLineEdit *edit = lineEdit();
    // wired_ stops the same edit from being connected twice when the style is set again.
    if (!edit || edit == wired_) return;
    wired_ = edit;
    // No completer, so typing never fills in an item's text.
    edit->setCompleter(nullptr);
    // Qt chooses the item matching the typed text when editing ends (focus out) and reports it
    // as a choice; typed text must stay unchosen, so nothing may listen for that.
    disconnect(edit, &QLineEdit::editingFinished, nullptr, nullptr);
    edit->installEventFilter(this);
    // Only textEdited, the operator's own typing, marks the text as typed and fires OnChange.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString &) {
        typed_ = true;
        FireEvent(OnChange, this);
    });
}

bool TComboBox::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        auto *e = static_cast<QKeyEvent *>(event);
        QString replacement;
        const KeyOutcome outcome = FilterKey(e, this, OnKeyPress, replacement);
        // Drop and Replace consume the event before the edit sees it.
        if (outcome == KeyOutcome::Drop) return true;
        if (outcome == KeyOutcome::Replace) {
            if (replacement == QStringLiteral("\b"))
                lineEdit()->backspace();
            else
                lineEdit()->insert(replacement);
            return true;
        }
        // Enter would choose a matching item; the VCL's typed-text combo keeps the text.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return true;
    }
    return QComboBox::eventFilter(watched, event);
}

// ---- TCheckBox, TRadioButton, TButton, TGroupBox

TCheckBox::TCheckBox(QWidget *parent) : TControlOf<QCheckBox>(parent) {
    // toggled fires for the program's changes as well as the operator's, so OnClick fires for
    // both.
    connect(this, &QAbstractButton::toggled, this, [this](bool) { FireEvent(OnClick, this); });
}

TRadioButton::TRadioButton(QWidget *parent) : TControlOf<QRadioButton>(parent) {
    // Qt's exclusion is off so that "none checked" can occur; the lambda applies the rule to
    // TRadioButton siblings only.
    setAutoExclusive(false);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (!on) return;
        if (QWidget *p = parentWidget()) {
            for (QObject *child : p->children()) {
                auto *sibling = qobject_cast<TRadioButton *>(child);
                // An unchecked sibling's own toggled(false) returns at once and fires nothing.
                if (sibling && sibling != this && sibling->isChecked()) sibling->setChecked(false);
            }
        }
        FireEvent(OnClick, this);
    });
}

void TRadioButton::nextCheckState() {
    // Clicking a checked button leaves it checked; it never toggles off.
    if (!isChecked()) setChecked(true);
}

TButton::TButton(QWidget *parent) : TControlOf<QPushButton>(parent) {
    // autoDefault is off, so focus alone never makes a button the one Enter clicks.
    setAutoDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] { Clicked(); });
}

void TButton::Click() {
    // A disabled button ignores Click; otherwise click() emits clicked and runs Clicked.
    if (!isEnabled()) return;
    click();
}

void TButton::Clicked() {
    FireEvent(OnClick, this);
}

TGroupBox::TGroupBox(QWidget *parent) : TControlOf<QGroupBox>(parent) {}

// ---- TListBox, TCheckListBox

class TListBox::ListItems : public TStrings {
public:
    explicit ListItems(TListBox *list) : list_(list) {}
    int Count() const override { return list_->count(); }
    QString Strings(int index) const override {
        if (index < 0 || index >= list_->count()) IndexError(index);
        return list_->item(index)->text();
    }
    void SetStrings(int index, const QString &s) override {
        if (index < 0 || index >= list_->count()) IndexError(index);
        list_->item(index)->setText(s);
    }
    void Insert(int index, const QString &s) override {
        if (index < 0 || index > list_->count()) IndexError(index);
        auto *item = new QListWidgetItem(s);
        if (list_->checkable_) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            // UserRole + 1 holds the last known check state, so itemChanged can tell a check
            // change from another data change.
            item->setData(Qt::UserRole + 1, false);
        }
        // Blocking signals keeps currentRowChanged, and so OnClick, from firing on the program's
        // list changes.
        const QSignalBlocker block(list_);
        list_->insertItem(index, item);
    }
    void Delete(int index) override {
        if (index < 0 || index >= list_->count()) IndexError(index);
        const QSignalBlocker block(list_);
        delete list_->takeItem(index);
    }
    void Clear() override {
        const QSignalBlocker block(list_);
        list_->clear();
    }

private:
    TListBox *list_;
};

TListBox::TListBox(QWidget *parent) : TControlOf<QListWidget>(parent), items_(std::make_unique<ListItems>(this)) {
    connect(this, &QListWidget::currentRowChanged, this, [this](int) { FireEvent(OnClick, this); });
}

TListBox::~TListBox() = default;

void TListBox::SetItemIndex(int index) {
    // Setting the index from the program fires no OnClick; out-of-range indexes choose none.
    const QSignalBlocker block(this);
    setCurrentRow(index >= 0 && index < count() ? index : -1);
}

TCheckListBox::TCheckListBox(QWidget *parent) : TListBox(parent) {
    checkable_ = true;
    // Items a .ui adds through the Qt API get their check mark too.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        settingCheck_ = true;
        for (int i = first; i <= last; ++i) {
            QListWidgetItem *it = item(i);
            // Items already checkable, such as those from ListItems::Insert, are skipped.
            if (!it || (it->flags() & Qt::ItemIsUserCheckable)) continue;
            it->setData(Qt::UserRole + 1, false);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
        }
        settingCheck_ = false;
    });
    // itemChanged fires for any change of the item, text included; only a change of the stored
    // check state goes on.
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const bool now = item->checkState() == Qt::Checked;
        if (item->data(Qt::UserRole + 1).toBool() == now) return;
        item->setData(Qt::UserRole + 1, now);
        // A program change updates the stored state but fires no OnClickCheck.
        if (!settingCheck_) FireEvent(OnClickCheck, this);
    });
}

bool TCheckListBox::Checked(int index) const {
    if (index < 0 || index >= count()) return false;
    return item(index)->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool on) {
    if (index < 0 || index >= count()) return;
    settingCheck_ = true;
    item(index)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    settingCheck_ = false;
}

bool TCheckListBox::ItemEnabled(int index) const {
    if (index < 0 || index >= count()) return false;
    return item(index)->flags() & Qt::ItemIsEnabled;
}

void TCheckListBox::SetItemEnabled(int index, bool on) {
    if (index < 0 || index >= count()) return;
    QListWidgetItem *it = item(index);
    // Without these flags neither a click on the mark nor the space bar reaches the item.
    const Qt::ItemFlags operatorFlags = Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    // Changing flags emits itemChanged; settingCheck_ and the unchanged stored state keep it from
    // firing OnClickCheck.
    settingCheck_ = true;
    it->setFlags(on ? it->flags() | operatorFlags : it->flags() & ~operatorFlags);
    settingCheck_ = false;
}

void TCheckListBox::SetColumns(int columns) {
    // A negative count becomes 0, one plain column without wrapping or a grid.
    columns_ = columns < 0 ? 0 : columns;
    if (columns_ == 0) {
        setFlow(QListView::TopToBottom);
        setWrapping(false);
        setGridSize(QSize());
        return;
    }
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    // Columns run top to bottom and wrap sideways, so the vertical bar is off and scrolling is
    // horizontal.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FitColumns();
}

void TCheckListBox::resizeEvent(QResizeEvent *e) {
    TListBox::resizeEvent(e);
    FitColumns();
}

void TCheckListBox::FitColumns() {
    if (columns_ == 0) return;
    // Each column takes an equal share of the width, as many rows as fit in the height.
    const int width = std::max(1, viewport()->width() / columns_);
    // A row is as tall as the text or the check mark, whichever is taller, plus 4 pixels.
    const int height = std::max(fontMetrics().height(), style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this)) + 4;
    setGridSize(QSize(width, height));
}
