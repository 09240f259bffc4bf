// The edit's events and limits, typed as the operator types them.
#include "VclTestSupport.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

class EditTest : public ShownForm {
protected:
    void SetUp() override {
        ShownForm::SetUp();
        edit = new TEdit(form);
        edit->OnChange = [this](TObject *) { changes << edit->Text(); };
        Show(edit);
    }
    TEdit *edit = nullptr;
    QStringList changes;
};

TEST_F(EditTest, OnChangeFiresForEveryRealChangeOfTheText) {
    edit->SetText(QStringLiteral("12"));
    edit->SetText(QStringLiteral("12"));   // the same text again: no event
    Type(edit, QStringLiteral("3<BS><BS>"));
    edit->Clear();
    edit->Clear();
    EXPECT_EQ(changes, (QStringList{"12", "123", "12", "1", ""}));
}

// The address rule: a text above 256 or not a number becomes "8", from inside its own handler.
TEST_F(EditTest, HandlerMaySetTheTextItIsReactingTo) {
    edit->OnChange = [this](TObject *sender) {
        auto *e = static_cast<TEdit *>(sender);
        changes << e->Text();
        int v;
        if (!TryStrToInt(e->Text(), v) || v > 256) e->SetText(QStringLiteral("8"));
    };
    struct Case {
        const char *typed;
        const char *result;
    } cases[] = {{"300", "8"}, {"256", "256"}, {"25<BS><BS>", "8"}, {"1x", "8"}};
    for (const Case &c : cases) {
        edit->SetText(QStringLiteral("1"));
        changes.clear();
        Type(edit, QStringLiteral("<C-a>") + QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.result)) << c.typed;
        EXPECT_EQ(changes.last(), QString::fromLatin1(c.result)) << c.typed;
    }
    // Typing on after a reset goes on from the new text.
    edit->SetText(QStringLiteral("30"));
    Type(edit, QStringLiteral("0"));
    EXPECT_EQ(edit->Text(), QStringLiteral("8"));
    Type(edit, QStringLiteral("1"));
    EXPECT_EQ(edit->Text(), QStringLiteral("81"));
}

enum class Filter { None, Record, Digits, Hex, Replace };

struct KeyCase {
    const char *name;
    Filter filter;
    const char *start;
    const char *script;
    const char *clipboard;
    const char *result;
    std::vector<int> seen;   // with Filter::Record: the key codes the handler saw
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class EditKeyTest : public EditTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditKeyTest, KeyPressFiltersTypedCharacters) {
    const KeyCase &c = GetParam();
    std::vector<int> seen;
    switch (c.filter) {
    case Filter::None: break;
    case Filter::Record: edit->OnKeyPress = [&](TObject *, char &k) { seen.push_back(k); }; break;
    case Filter::Digits: edit->OnKeyPress = DigitKeys; break;
    case Filter::Hex: edit->OnKeyPress = HexKeys; break;
    case Filter::Replace:
        edit->OnKeyPress = [](TObject *, char &k) {
            if (k == 'x') k = 'y';
        };
        break;
    }
    edit->SetText(QString::fromLatin1(c.start));
    edit->end(false);
    PutOnClipboard(QString::fromLatin1(c.clipboard));
    Type(edit, QString::fromLatin1(c.script));
    EXPECT_EQ(edit->Text(), QString::fromLatin1(c.result));
    if (c.filter == Filter::Record) {
        EXPECT_EQ(seen, c.seen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditKeyTest,
    ::testing::Values(
        KeyCase{"DigitsPassBackspacePasses", Filter::Digits, "", "12a3<BS>4", "", "124", {}},
        KeyCase{"CtrlVIsDroppedByTheDigitRule", Filter::Digits, "1", "<C-v>", "99", "1", {}},
        KeyCase{"CtrlXIsDroppedByTheDigitRule", Filter::Digits, "12", "<C-a><C-x>", "", "12", {}},
        KeyCase{"CtrlVPastesWithoutARule", Filter::None, "1", "<C-v>", "99", "199", {}},
        KeyCase{"ArrowsAndDeleteBypassTheRule", Filter::Digits, "123", "<Home><Right><Del>", "", "13", {}},
        KeyCase{"HexRuleRaisesLetters", Filter::Hex, "", "a1fG<Enter>", "", "A1F", {}},
        KeyCase{"HandlerReplacesAKey", Filter::Replace, "", "axb", "", "ayb", {}},
        KeyCase{"ControlCharactersAsTheirCodes", Filter::Record, "ab", "<C-c><C-v><C-x><BS><Enter><Esc>", "",
                "a", {3, 22, 24, 8, 13, 27}},
        KeyCase{"PrintableKeysAsThemselves", Filter::Record, "", "A1 <Left><Del>", "", "A1", {'A', '1', ' '}}),
    [](const auto &param) { return std::string(param.param.name); });

struct LengthCase {
    const char *name;
    int maxLength;
    const char *programText;
    const char *script;
    const char *clipboard;
    const char *result;
};

void PrintTo(const LengthCase &c, std::ostream *os) { *os << c.name; }

class EditLengthTest : public EditTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(EditLengthTest, MaxLengthLimitsTheOperatorNotTheProgram) {
    const LengthCase &c = GetParam();
    edit->SetMaxLength(c.maxLength);
    edit->SetText(QString::fromLatin1(c.programText));
    edit->end(false);
    PutOnClipboard(QString::fromLatin1(c.clipboard));
    Type(edit, QString::fromLatin1(c.script));
    EXPECT_EQ(edit->Text(), QString::fromLatin1(c.result));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditLengthTest,
    ::testing::Values(LengthCase{"TypingStopsAtTheLimit", 3, "", "12345", "", "123"},
                      LengthCase{"ProgramTextIsNotCut", 3, "123456", "", "", "123456"},
                      LengthCase{"LongProgramTextTakesNoMore", 3, "123456", "7", "", "123456"},
                      LengthCase{"LongProgramTextMayShrink", 3, "123456", "<BS>", "", "12345"},
                      LengthCase{"PasteIsCutToFit", 4, "12", "<C-v>", "abcdef", "12ab"},
                      LengthCase{"PasteOverSelectionFits", 4, "1234", "<C-a><C-v>", "wxyz0", "wxyz"},
                      LengthCase{"ZeroMeansNoLimit", 0, "", "123456789", "", "123456789"}),
    [](const auto &param) { return std::string(param.param.name); });

// The context menu's Paste runs the edit's paste(), limited like Ctrl+V.
TEST_F(EditTest, MenuPasteIsLimitedToo) {
    edit->SetMaxLength(3);
    PutOnClipboard(QStringLiteral("12345"));
    edit->paste();
    EXPECT_EQ(edit->Text(), QStringLiteral("123"));
}

TEST_F(EditTest, OperatorTypingAtTheLimitFiresNoChange) {
    edit->SetMaxLength(2);
    Type(edit, QStringLiteral("123"));
    EXPECT_EQ(changes, (QStringList{"1", "12"}));
}

TEST_F(EditTest, OnExitWhenFocusMovesToAnotherControl) {
    auto *other = new TEdit(form);
    other->show();
    int exits = 0;
    edit->OnExit = [&](TObject *) { ++exits; };
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(exits, 1);
}

// Counts the paint events each watched widget gets.
struct PaintCounter : QObject {
    QHash<QObject *, int> paints;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint) ++paints[o];
        return false;
    }
};

// A count set each tick, as a running identification sets it, inside a group box on a page:
// only the edit repaints, the picture stays as it was, and the same text again does nothing.
TEST(EditPaintTest, ProgramTextRepaintsTheEditAloneAndLooksTheSame) {
    TForm window;
    window.resize(300, 200);
    auto *pages = new TPageControl(&window);
    pages->setGeometry(0, 0, 300, 200);
    auto *page = new QWidget;
    pages->addTab(page, QStringLiteral("page"));
    auto *box = new TGroupBox(page);
    box->SetCaption(QStringLiteral("box"));
    box->setGeometry(10, 10, 200, 100);
    auto *count = new TEdit(box);
    count->setGeometry(20, 30, 96, 24);
    int changes = 0;
    count->OnChange = [&](TObject *) { ++changes; };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    count->SetText(QStringLiteral("100"));
    QCoreApplication::processEvents();
    const QImage before = window.grab().toImage();

    PaintCounter counter;
    for (QObject *o : {static_cast<QObject *>(&window), static_cast<QObject *>(pages), static_cast<QObject *>(page),
                       static_cast<QObject *>(box), static_cast<QObject *>(count)})
        o->installEventFilter(&counter);
    for (int n = 99; n >= 90; --n) {
        count->SetText(QString::number(n));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(changes, 11);
    EXPECT_GE(counter.paints.value(count), 1);
    EXPECT_EQ(counter.paints.value(box), 0);
    EXPECT_EQ(counter.paints.value(page), 0);
    EXPECT_EQ(counter.paints.value(pages), 0);
    EXPECT_EQ(counter.paints.value(&window), 0);

    count->SetText(QStringLiteral("100"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.grab().toImage(), before);

    // The same text again: no event and no repaint.
    counter.paints.clear();
    count->SetText(QStringLiteral("100"));
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 12);
    EXPECT_EQ(counter.paints.value(count), 0);

    // Moved, it paints what now lies behind it.
    count->move(40, 50);
    count->SetText(QStringLiteral("7"));
    QCoreApplication::processEvents();
    TEdit fresh(box);
    fresh.setGeometry(40, 50, 96, 24);
    fresh.SetText(QStringLiteral("7"));
    count->hide();
    fresh.show();
    QCoreApplication::processEvents();
    const QImage plain = window.grab().toImage();
    fresh.hide();
    count->show();
    count->SetText(QStringLiteral("8"));
    count->SetText(QStringLiteral("7"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.grab().toImage(), plain);
}

// Counts the frames it draws; a "marked" one also paints a dot inside any panel, which the frame
// kept under the text must not hide.
class FrameCountingStyle : public QProxyStyle {
public:
    explicit FrameCountingStyle(bool marked) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), marked_(marked) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override {
        if (element == PE_FrameLineEdit) ++frames;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (marked_ && element == PE_PanelLineEdit) painter->fillRect(option->rect.left() + 4, option->rect.top() + 1, 2, 2, Qt::red);
    }
    mutable int frames = 0;

private:
    bool marked_;
};

// Each tick's text over a kept frame: the frame is drawn once for the run, and the edit looks as
// one that draws everything each time; a style whose panel is more than its frame keeps being
// drawn whole.
TEST(EditPaintTest, KeptFrameIsDrawnOnceAndLooksTheSame) {
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "panel paints inside" : "frame alone");
        FrameCountingStyle style(marked);
        TForm window;
        window.resize(240, 120);
        auto *box = new TGroupBox(&window);
        box->SetCaption(QStringLiteral("box"));
        box->setGeometry(10, 10, 200, 100);
        auto *count = new TEdit(box);
        count->setStyle(&style);
        count->setGeometry(20, 30, 96, 24);
        auto *plain = new TEdit(box);
        plain->setStyle(&style);
        plain->setGeometry(count->geometry());
        plain->hide();
        // Neither takes the focus, so that both look alike without a cursor.
        count->setFocusPolicy(Qt::NoFocus);
        plain->setFocusPolicy(Qt::NoFocus);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        count->SetText(QStringLiteral("100"));
        QCoreApplication::processEvents();

        style.frames = 0;
        for (int n = 99; n >= 90; --n) {
            count->SetText(QString::number(n));
            QCoreApplication::processEvents();
        }
        if (marked)
            EXPECT_GE(style.frames, 10);
        else
            EXPECT_LE(style.frames, 1);

        const QImage seen = window.grab().toImage();
        // In its place, an edit that never had a text set while shown draws everything.
        plain->SetText(count->Text());
        count->hide();
        plain->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(seen, window.grab().toImage());
    }
}

}  // namespace
