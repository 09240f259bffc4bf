// The list view: sorted rows, the caption index, batches and what the view is told.
#include "VclTestSupport.h"

#include <QSignalSpy>

#include <functional>
#include <random>

namespace {

// Each test gets a fresh list with two columns, the second right-justified, sorted by caption
// text.
class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.AddColumn(QStringLiteral("ID"), 120);
        list.AddColumn(QStringLiteral("Count"), 60, taRightJustify);
        list.SetSortType(stText);
    }
    // Captions reads the items' own order and Shown reads the view's model, so comparing the two
    // checks that the model follows every change of order.
    QStringList Captions() const {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i) out << list.Item(i)->Caption();
        return out;
    }
    // What the view shows, read through its model.
    QStringList Shown(int column = 0) const {
        QStringList out;
        const QAbstractItemModel *m = list.model();
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
        return out;
    }
    TListView list;
};

TEST_F(ListViewTest, RowsStayInCaptionOrderWithAndWithoutBatches) {
    list.Add(QStringLiteral("30"), {QStringLiteral("1")});
    list.Add(QStringLiteral("10"), {QStringLiteral("1")});
    list.BeginUpdate();
    // Rows added inside the batch are merged with the two already present at EndUpdate, and the
    // row added after the batch must still land between 20 and 30.
    for (const char *c : {"40", "05", "20", "35"}) list.Add(QString::fromLatin1(c), {QStringLiteral("1")});
    list.EndUpdate();
    list.Add(QStringLiteral("25"));
    const QStringList expected{"05", "10", "20", "25", "30", "35", "40"};
    EXPECT_EQ(Captions(), expected);
    EXPECT_EQ(Shown(), expected);
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Item(i)->Index(), i);
}

TEST_F(ListViewTest, OrderIgnoresCaseAndKeepsArrivalForEqualCaptions) {
    for (const char *c : {"b", "A", "a", "B"}) list.Add(QString::fromLatin1(c), {QString::fromLatin1(c)});
    // The comparison ignores case and keeps arrival order among equals: A arrived before a and b
    // before B, so each keeps its place.
    EXPECT_EQ(Captions(), (QStringList{"A", "a", "b", "B"}));
}

TEST_F(ListViewTest, UnsortedListKeepsArrivalOrder) {
    list.SetSortType(stNone);
    for (const char *c : {"3", "1", "2"}) list.Add(QString::fromLatin1(c));
    EXPECT_EQ(Captions(), (QStringList{"3", "1", "2"}));
    // Switching to stText sorts the rows already present, and the model follows.
    list.SetSortType(stText);
    EXPECT_EQ(Captions(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Shown(), (QStringList{"1", "2", "3"}));
}

TEST_F(ListViewTest, FindCaptionIsExact) {
    TListItem *a = list.Add(QStringLiteral("E200AB"), {QStringLiteral("1")});
    list.BeginUpdate();
    TListItem *b = list.Add(QStringLiteral("E200AC"));
    EXPECT_EQ(list.FindCaption(QStringLiteral("E200AC")), b);   // found inside the batch too
    list.EndUpdate();
    EXPECT_EQ(list.FindCaption(QStringLiteral("E200AB")), a);
    EXPECT_EQ(list.FindCaption(QStringLiteral("e200ab")), nullptr);
    EXPECT_EQ(list.FindCaption(QStringLiteral("E200A")), nullptr);
    // Renaming moves the item both in the caption index and in the order, so F0 now sorts after
    // E200AC.
    a->SetCaption(QStringLiteral("F0"));
    EXPECT_EQ(list.FindCaption(QStringLiteral("E200AB")), nullptr);
    EXPECT_EQ(list.FindCaption(QStringLiteral("F0")), a);
    EXPECT_EQ(Captions(), (QStringList{"E200AC", "F0"}));
}

TEST_F(ListViewTest, BatchTellsTheViewOnce) {
    // Fifty even numbers padded to four digits, 0000 to 0098. The batch adds 20 odd ones from 0001
    // to 0096 that interleave with them, yet the view must hear of all 70 rows after one
    // insertion.
    for (int i = 0; i < 50; ++i) list.Add(QStringLiteral("%1").arg(i * 2, 4, 10, QLatin1Char('0')));
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
    list.BeginUpdate();
    for (int i = 0; i < 20; ++i) list.Add(QStringLiteral("%1").arg(i * 5 + 1, 4, 10, QLatin1Char('0')));
    list.Item(3)->SetSubItem(0, QStringLiteral("7"));
    EXPECT_EQ(inserted.count(), 0);
    list.EndUpdate();
    EXPECT_EQ(inserted.count(), 1);
    // At most one dataChanged is allowed, since the sub-item change made during the batch may be
    // folded into the merge's notice.
    EXPECT_LE(changed.count(), 1);
    EXPECT_EQ(list.model()->rowCount(), 70);
    QStringList sorted = Captions();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Shown(), sorted);
    EXPECT_EQ(Shown(1)[3], QStringLiteral("7"));
}

TEST_F(ListViewTest, SubItemChangeSignalsOnlyItsCell) {
    list.Add(QStringLiteral("A"), {QStringLiteral("1")});
    TListItem *b = list.Add(QStringLiteral("B"), {QStringLiteral("1")});
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
    b->SetSubItem(0, QStringLiteral("2"));
    b->SetSubItem(0, QStringLiteral("2"));   // same text: nothing
    ASSERT_EQ(changed.count(), 1);
    const auto args = changed.takeFirst();
    // Sub-item 0 is column 1, so the notice covers exactly the cell at row 1, column 1.
    EXPECT_EQ(args[0].toModelIndex(), list.model()->index(1, 1));
    EXPECT_EQ(args[1].toModelIndex(), list.model()->index(1, 1));
    EXPECT_EQ(Shown(1), (QStringList{"1", "2"}));
    b->SetSubItem(3, QStringLiteral("x"));   // missing ones become empty
    EXPECT_EQ(b->SubItems(), (QStringList{"2", "", "", "x"}));
}

TEST_F(ListViewTest, ClearDeleteAndBounds) {
    for (const char *c : {"c", "a", "b"}) list.Add(QString::fromLatin1(c));
    list.Delete(list.FindCaption(QStringLiteral("b")));
    EXPECT_EQ(Captions(), (QStringList{"a", "c"}));
    EXPECT_EQ(Shown(), (QStringList{"a", "c"}));
    EXPECT_EQ(list.FindCaption(QStringLiteral("b")), nullptr);
    // Only two rows remain, so index 2 is out of range and throws.
    EXPECT_THROW(list.Item(2), EListError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.model()->rowCount(), 0);
    EXPECT_EQ(list.FindCaption(QStringLiteral("a")), nullptr);
    // Clear removes rows only; the columns and their headers stay.
    EXPECT_EQ(list.ColumnCount(), 2);
    EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Count"));
}

// Random batches against a plain sorted copy: the merge keeps the order the sort would give.
TEST_F(ListViewTest, RandomBatchesMatchAFullSort) {
    // A fixed seed keeps the run repeatable. Captions are upper-case hex of numbers below 100000,
    // so duplicates and mixed lengths occur.
    std::mt19937 rng(12345);
    QStringList all;
    for (int round = 0; round < 30; ++round) {
        list.BeginUpdate();
        const int n = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) {
            const QString c = QString::number(rng() % 100000, 16).toUpper();
            list.Add(c);
            all << c;
        }
        list.EndUpdate();
    }
    // stable_sort keeps arrival order among captions that are equal when case is ignored, which is
    // the order the list must give.
    std::stable_sort(all.begin(), all.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(Captions(), all);
    EXPECT_EQ(Shown(), all);
}

}  // namespace

// A shown list tells its view only of the rows on screen: a change far below them costs no
// repaint, and a new row near the top repaints the shown rows below it, not the whole list.
TEST_F(ListViewTest, ShownListSignalsOnlyRowsOnScreen) {
    list.BeginUpdate();
    // Two hundred rows, 0000 to 1990 in steps of 10, each with sub-item 1, so row i holds caption
    // i times 10.
    for (int i = 0; i < 200; ++i) list.Add(QStringLiteral("%1").arg(i * 10, 4, 10, QLatin1Char('0')), {QStringLiteral("1")});
    list.EndUpdate();
    list.resize(300, 150);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // bottom is the last row visible in the 150-pixel view. The bounds make sure rows 1 and 2 are
    // on screen and rows 100 and beyond are not.
    const int bottom = list.rowAt(list.viewport()->height() - 1);
    ASSERT_GT(bottom, 2);
    ASSERT_LT(bottom, 100);

    struct Change {
        int row, column;   // -1 for a whole block of rows
        int lastRow;
    };
    struct Case {
        const char *name;
        bool batch;
        std::function<void()> act;
        std::vector<Change> expected;
    };
    // raise sets sub-item 0, which is column 1, of the row at that index to 2.
    auto raise = [this](int row) { list.Item(row)->SetSubItem(0, QStringLiteral("2")); };
    // In the first case only row 2 is on screen, so one cell notice comes out. 0010a sorts just
    // after 0010, at row 2, and shifts every row below it, which gives one block from row 2 down
    // to bottom. Renaming 0000 to 0025 moves it after 0020, to row 3. Rows 0 to 3 then change in
    // one block, which also covers the cell raised at row 1.
    const Case cases[] = {
        {"cells on and off screen in a batch", true, [&] { raise(150); raise(2); raise(190); }, {{2, 1, 2}}},
        {"a cell off screen alone", false, [&] { raise(120); }, {}},
        {"a cell on screen alone", false, [&] { raise(1); }, {{1, 1, 1}}},
        {"a new row below the screen", true, [&] { list.Add(QStringLiteral("1500a")); }, {}},
        {"a new row near the top", true, [&] { list.Add(QStringLiteral("0010a")); }, {{2, -1, bottom}}},
        {"a moved caption and a cell inside the block", true,
         [&] {
             list.Item(0)->SetCaption(QStringLiteral("0025"));
             raise(1);
         },
         {{0, -1, 3}}},
    };
    for (const Case &c : cases) {
        QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
        if (c.batch) list.BeginUpdate();
        c.act();
        if (c.batch) list.EndUpdate();
        std::vector<Change> seen;
        for (const auto &args : changed) {
            const QModelIndex from = args[0].toModelIndex(), to = args[1].toModelIndex();
            // A notice that runs from column 0 to the last column counts as a whole-row block and
            // is recorded with column -1.
            const bool block = from.column() == 0 && to.column() == list.ColumnCount() - 1;
            seen.push_back({from.row(), block ? -1 : from.column(), to.row()});
        }
        // ASSERT on the count keeps the indexed comparisons below in range, and c.name tells which
        // case failed.
        ASSERT_EQ(seen.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].row, c.expected[i].row) << c.name;
            EXPECT_EQ(seen[i].column, c.expected[i].column) << c.name;
            EXPECT_EQ(seen[i].lastRow, c.expected[i].lastRow) << c.name;
        }
    }
    // What the model shows is right all the same, on screen and off.
    EXPECT_EQ(Shown(), Captions());
    // Row 150, caption 1500, was raised in the first case without any notice, yet the model
    // returns the new value.
    EXPECT_EQ(Shown(1)[list.FindCaption(QStringLiteral("1500"))->Index()], QStringLiteral("2"));
    // 200 rows plus 1500a and 0010a.
    EXPECT_EQ(list.model()->rowCount(), 202);

    // Scrolled to the end, the last rows are the ones on screen.
    list.scrollToBottom();
    // Events are processed so the scroll takes effect before the next change is judged to be on or
    // off screen.
    QApplication::processEvents();
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
    raise(0);
    raise(list.Count() - 1);
    // Row 0 is now off screen, so only the last row's change is announced.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), list.Count() - 1);
}
