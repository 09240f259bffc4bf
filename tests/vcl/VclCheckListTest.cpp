// The check-list box's columns and its entries that the operator cannot toggle.
#include "VclTestSupport.h"

#include <set>

namespace {

class CheckListTest : public ShownForm {
protected:
    // The list is 400 wide, so four columns have room; its entries read "Freq 1" up to "Freq n".
    TCheckListBox *MakeList(int entries) {
        auto *list = new TCheckListBox(form);
        list->setGeometry(0, 0, 400, 120);
        for (int i = 1; i <= entries; ++i) list->Items()->Add(QStringLiteral("Freq %1").arg(i));
        return list;
    }
    // The point is 8 pixels inside the entry's left edge at its vertical centre, in viewport
    // coordinates, where the check mark is drawn.
    static QPoint MarkOf(TCheckListBox *list, int index) {
        const QRect r = list->visualItemRect(list->item(index));
        return QPoint(r.left() + 8, r.center().y());
    }
};

TEST_F(CheckListTest, ColumnsShareTheWidthAndFillTopToBottom) {
    TCheckListBox *list = MakeList(50);
    list->SetColumns(4);
    Show(list);
    // Integer division: a 398-pixel viewport would give 99-pixel columns starting at 0, 99, 198
    // and 297.
    const int columnWidth = list->viewport()->width() / 4;
    std::set<int> lefts;
    for (int i = 0; i < 12; ++i) lefts.insert(list->visualItemRect(list->item(i)).left());
    // The first dozen entries already fill more than one column, each starting a column's width on.
    ASSERT_GE(lefts.size(), 2u);
    int column = 0;
    // std::set keeps the lefts ascending, so the n-th distinct left must equal n column widths.
    for (int left : lefts) EXPECT_EQ(left, column++ * columnWidth);
    EXPECT_GT(list->visualItemRect(list->item(1)).top(), list->visualItemRect(list->item(0)).top())
        << "the second entry lies below the first, not beside it";

    // After the resize each entry's width must again be a quarter of the new viewport.
    list->resize(200, 120);   // the columns follow the width
    EXPECT_EQ(list->visualItemRect(list->item(0)).width(), list->viewport()->width() / 4);
}

// A disabled entry ignores both the mouse and Space and fires nothing, while SetChecked still
// changes it; ItemEnabled reports false for an index past the end.
TEST_F(CheckListTest, DisabledEntryIgnoresTheOperatorButNotTheProgram) {
    TCheckListBox *list = MakeList(3);
    int clicks = 0;
    list->OnClickCheck = [&](TObject *) { ++clicks; };
    Show(list);
    EXPECT_TRUE(list->ItemEnabled(2));
    list->SetItemEnabled(1, false);
    EXPECT_FALSE(list->ItemEnabled(1));
    EXPECT_FALSE(list->ItemEnabled(7)) << "outside the list";

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, MarkOf(list, 1));
    list->SetItemIndex(1);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(list->Checked(1));
    EXPECT_EQ(clicks, 0);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, MarkOf(list, 0));
    EXPECT_TRUE(list->Checked(0)) << "an enabled entry still toggles";
    EXPECT_EQ(clicks, 1);

    list->SetChecked(1, true);
    EXPECT_TRUE(list->Checked(1));
    list->SetItemEnabled(1, true);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, MarkOf(list, 1));
    EXPECT_FALSE(list->Checked(1)) << "enabled again, it toggles";
    EXPECT_EQ(clicks, 2);
}

}  // namespace
