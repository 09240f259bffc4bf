// The memo: lines as the VCL counts them, appending, limits and keys.
#include "VclTestSupport.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace {

class MemoTest : public ShownForm {
protected:
    void SetUp() override {
        ShownForm::SetUp();
        memo = new TMemo(form);
        memo->resize(200, 80);
        Show(memo);
    }
    TMemo *memo = nullptr;
};

TEST_F(MemoTest, LinesCountAsTheVclCountsThem) {
    struct Case {
        const char *text;
        int count;
        QStringList lines;
    } cases[] = {
        {"", 0, {}},
        {"a", 1, {"a"}},
        {"a\n", 1, {"a"}},
        {"a\nb", 2, {"a", "b"}},
        {"a\n\n", 2, {"a", ""}},
        {"\n", 1, {""}},
        {"a\nb\n", 2, {"a", "b"}},
    };
    for (const Case &c : cases) {
        memo->SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(memo->Lines()->Count(), c.count) << c.text;
        EXPECT_EQ(memo->Lines()->ToStringList(), c.lines) << c.text;
    }
}

TEST_F(MemoTest, AddAppendsOneLineWhateverTheTextEndsWith) {
    struct Case {
        const char *start;
        const char *after;
    } cases[] = {{"", "x\n"}, {"a", "a\nx"}, {"a\n", "a\nx\n"}, {"a\n\n", "a\n\nx\n"}};
    for (const Case &c : cases) {
        memo->SetText(QString::fromLatin1(c.start));
        const int before = memo->Lines()->Count();
        memo->Lines()->Add(QStringLiteral("x"));
        EXPECT_EQ(memo->Text(), QString::fromLatin1(c.after)) << c.start;
        EXPECT_EQ(memo->Lines()->Count(), before + 1) << c.start;
        EXPECT_EQ(memo->Lines()->Strings(before), QStringLiteral("x")) << c.start;
    }
}

TEST_F(MemoTest, AppendingScrollsToTheNewLine) {
    for (int i = 0; i < 100; ++i) memo->Lines()->Add(QStringLiteral("line %1").arg(i));
    QScrollBar *bar = memo->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QTextCursor last(memo->document()->findBlockByNumber(99));
    ASSERT_EQ(last.block().text(), QStringLiteral("line 99"));
    EXPECT_TRUE(memo->viewport()->rect().contains(memo->cursorRect(last)));
    memo->ScrollToTop();
    EXPECT_EQ(bar->value(), 0);
    memo->ScrollLineDown();
    EXPECT_EQ(bar->value(), 1);
}

TEST_F(MemoTest, ClearEmptiesAndFiresOnChangeOnce) {
    int changes = 0;
    memo->SetText(QStringLiteral("a\nb"));
    memo->OnChange = [&](TObject *) { ++changes; };
    memo->Lines()->Clear();
    memo->Clear();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(memo->Lines()->Count(), 0);
}

TEST_F(MemoTest, DeleteAndSetStringsEditSingleLines) {
    memo->SetText(QStringLiteral("a\nb\nc"));
    memo->Lines()->SetStrings(1, QStringLiteral("B"));
    memo->Lines()->Delete(2);
    EXPECT_EQ(memo->Text(), QStringLiteral("a\nB"));
    memo->Lines()->Delete(0);
    EXPECT_EQ(memo->Text(), QStringLiteral("B"));
}

TEST_F(MemoTest, HexRuleDropsEnterAndRaisesLetters) {
    memo->OnKeyPress = HexKeys;
    Type(memo, QStringLiteral("0a<Enter>fz<BS>"));
    EXPECT_EQ(memo->Text(), QStringLiteral("0A"));
    Type(memo, QStringLiteral("a b"));
    EXPECT_EQ(memo->Text(), QStringLiteral("0AAB"));
}

TEST_F(MemoTest, MaxLengthLimitsTypingAndPastingNotTheProgram) {
    memo->SetMaxLength(5);
    Type(memo, QStringLiteral("12<Enter>3456"));
    EXPECT_EQ(memo->Text(), QStringLiteral("12\n34"));
    memo->SetText(QStringLiteral("abcdefgh"));
    EXPECT_EQ(memo->Text(), QStringLiteral("abcdefgh"));
    memo->SetText(QStringLiteral("ab"));
    memo->moveCursor(QTextCursor::End);
    PutOnClipboard(QStringLiteral("wxyz"));
    Type(memo, QStringLiteral("<C-v>"));
    EXPECT_EQ(memo->Text(), QStringLiteral("abwxy"));
}

// A memo on a page not showing, as a log that runs behind another page: it takes lines without
// laying them out, holds them exactly as a shown one, and once shown shows the last line added.
TEST_F(MemoTest, HiddenMemoHoldsItsLinesAndShowsTheLastOneWhenShown) {
    auto *pages = new TPageControl(form);
    pages->resize(300, 200);
    auto *front = new QWidget;
    auto *back = new QWidget;
    pages->addTab(front, QStringLiteral("front"));
    pages->addTab(back, QStringLiteral("back"));
    auto *log = new TMemo(back);
    log->SetScrollBars(ssVertical);
    log->resize(200, 80);
    pages->show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(log->isVisible());

    int changes = 0;
    log->OnChange = [&](TObject *) { ++changes; };
    QStringList expected;
    for (int i = 1; i <= 1000; ++i) {
        const QString line = QStringLiteral("%1:  line").arg(i);
        log->Lines()->Add(line);
        expected << line;
    }
    EXPECT_EQ(changes, 1000);
    EXPECT_EQ(log->Lines()->Count(), 1000);
    EXPECT_EQ(log->Lines()->ToStringList(), expected);
    EXPECT_EQ(log->document()->lastBlock().previous().layout()->lineCount(), 0);   // not laid out
    // Edits of single lines and a fresh start, as the log's rule of at most 1000 lines makes.
    log->Lines()->SetStrings(0, QStringLiteral("first"));
    log->Lines()->Delete(1);
    log->Lines()->Insert(1, QStringLiteral("second"));
    EXPECT_EQ(log->Lines()->Strings(0), QStringLiteral("first"));
    EXPECT_EQ(log->Lines()->Strings(1), QStringLiteral("second"));
    EXPECT_EQ(log->Lines()->Count(), 1000);
    log->Clear();
    EXPECT_EQ(log->Lines()->Count(), 0);
    for (int i = 1; i <= 50; ++i) log->Lines()->Add(QStringLiteral("%1:  again").arg(i));
    EXPECT_EQ(log->Lines()->Count(), 50);
    EXPECT_EQ(log->Lines()->Strings(49), QStringLiteral("50:  again"));

    pages->setCurrentIndex(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(log->isVisible());
    log->viewport()->repaint();
    const QTextBlock last = log->document()->findBlockByNumber(49);
    EXPECT_GT(last.layout()->lineCount(), 0);
    EXPECT_TRUE(log->viewport()->rect().contains(log->cursorRect(QTextCursor(last))));
    EXPECT_GT(log->verticalScrollBar()->value(), 0);
    EXPECT_EQ(log->Lines()->Count(), 50);

    // Hidden again with nothing added, it comes back where the operator left it.
    log->ScrollToTop();
    pages->setCurrentIndex(0);
    pages->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(log->verticalScrollBar()->value(), 0);
}

// Enter and Esc stay in the memo even with default and cancel buttons on the form.
// A memo with a vertical bar only wraps a long line instead of scrolling sideways; with a
// horizontal bar the line stays whole. The default has no bars and wraps, as the VCL's.
TEST_F(MemoTest, LongLinesWrapUnlessThereIsAHorizontalBar) {
    struct Case {
        const char *name;
        bool vertical, horizontal;
    } cases[] = {{"ssNone", false, false}, {"ssVertical", true, false}, {"ssHorizontal", false, true},
                 {"ssBoth", true, true}};
    for (const Case &c : cases) {
        memo->SetScrollBarsName(QString::fromLatin1(c.name));
        memo->SetText(QString(400, QLatin1Char('x')));
        QCoreApplication::processEvents();
        EXPECT_EQ(memo->ScrollBarsName(), QString::fromLatin1(c.name));
        EXPECT_EQ(memo->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.vertical) << c.name;
        EXPECT_EQ(memo->horizontalScrollBar()->isVisible(), c.horizontal) << c.name;
        EXPECT_EQ(memo->horizontalScrollBar()->maximum() > 0, c.horizontal) << c.name;
        // One text line; wrapped it takes several lines of the layout.
        EXPECT_EQ(memo->document()->firstBlock().layout()->lineCount() > 1, !c.horizontal) << c.name;
    }
    EXPECT_EQ(TMemo(nullptr).ScrollBars(), ssNone);
}

TEST_F(MemoTest, KeepsEnterAndEscape) {
    auto *ok = new TBitBtn(form);
    ok->SetKind(bkOK);
    auto *cancel = new TBitBtn(form);
    cancel->SetKind(bkCancel);
    ok->show();
    cancel->show();
    int clicks = 0;
    ok->OnClick = cancel->OnClick = [&](TObject *) { ++clicks; };
    memo->setFocus();
    Type(memo, QStringLiteral("a<Enter>b<Esc>"));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(memo->Text(), QStringLiteral("a\nb"));
}

}  // namespace
