// The combo box: when OnChange fires, and the index rules.
#include "VclTestSupport.h"

#include <QAbstractItemView>
#include <QLineEdit>

namespace {

// OnChange records ItemIndex as it stands when the event fires, so each entry in changes shows the
// index after that change.
class ComboTest : public ShownForm {
protected:
    void SetUp() override {
        ShownForm::SetUp();
        combo = new TComboBox(form);
        combo->Items()->AddStrings({QStringLiteral("arbitrary"), QStringLiteral("one"), QStringLiteral("two")});
        combo->OnChange = [this](TObject *) { changes.push_back(combo->ItemIndex()); };
        Show(combo);
    }
    TComboBox *combo = nullptr;
    std::vector<int> changes;
};

// None of these fire. In list style, SetText("one") chooses the matching item, index 1; adding
// item 3 and deleting it again leaves that choice.
TEST_F(ComboTest, ProgramChangesFireNothing) {
    combo->SetItemIndex(1);
    combo->SetItemIndex(2);
    combo->SetText(QStringLiteral("one"));
    combo->Items()->Add(QStringLiteral("three"));
    combo->Items()->Delete(3);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(combo->ItemIndex(), 1);
}

// Each row starts from index 1 so that a kept index cannot pass by chance; unlike TRadioGroup, an
// index outside 0..2 clears the choice to -1 and empties the text.
TEST_F(ComboTest, IndexOutsideTheItemsChoosesNone) {
    struct Case {
        int set;
        int index;
        const char *text;
    } cases[] = {{0, 0, "arbitrary"}, {2, 2, "two"}, {3, -1, ""}, {-1, -1, ""}, {-5, -1, ""}, {100, -1, ""}};
    for (const Case &c : cases) {
        combo->SetItemIndex(1);
        combo->SetItemIndex(c.set);
        EXPECT_EQ(combo->ItemIndex(), c.index) << c.set;
        EXPECT_EQ(combo->Text(), QString::fromLatin1(c.text)) << c.set;
    }
}

// From 0, Down, Down and Up choose 1, 2 and 1, and each step fires once.
TEST_F(ComboTest, OperatorChoiceFiresEachTime) {
    combo->SetItemIndex(0);
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(changes, (std::vector<int>{1, 2, 1}));
}

// csDropDownList is the default style and has no line edit; text that matches no item leaves the
// index at -1.
TEST_F(ComboTest, ListStyleOffersOnlyItsItems) {
    EXPECT_EQ(combo->Style(), csDropDownList);
    EXPECT_EQ(combo->lineEdit(), nullptr);
    combo->SetText(QStringLiteral("nothing like it"));
    EXPECT_EQ(combo->ItemIndex(), -1);
}

// Each typed character fires once with index -1; "on" gives two events, "e" a third, and Enter
// adds none.
TEST_F(ComboTest, TypedTextFiresPerCharacterAndChoosesNone) {
    combo->SetStyle(csDropDown);
    combo->SetItemIndex(0);
    QLineEdit *edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    Type(edit, QStringLiteral("on"));
    EXPECT_EQ(changes, (std::vector<int>{-1, -1}));
    // No completion: the text stays as typed.
    EXPECT_EQ(combo->Text(), QStringLiteral("on"));
    Type(edit, QStringLiteral("e<Enter>"));
    // Typing an item's text still chooses none, and Enter neither chooses nor inserts.
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), QStringLiteral("one"));
    EXPECT_EQ(combo->Items()->Count(), 3);
    EXPECT_EQ(changes.size(), 3u);
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), QStringLiteral("two"));
    EXPECT_EQ(changes.size(), 3u);
}

// Qt's editable combo picks the item whose text was typed when the focus leaves it.
TEST_F(ComboTest, TypedItemTextStaysUnchosenWhenTheFocusLeaves) {
    combo->SetStyle(csDropDown);
    combo->SetItemIndex(0);
    auto *other = new TButton(form);
    other->move(0, 60);
    other->show();
    QLineEdit *edit = combo->lineEdit();
    edit->setFocus();
    edit->selectAll();
    Type(edit, QStringLiteral("two"));
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(other->hasFocus());
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), QStringLiteral("two"));
    // One change per typed character of "two"; losing the focus adds no event and no choice.
    EXPECT_EQ(changes, (std::vector<int>{-1, -1, -1}));
}

// Return in the open list chooses row 2 and fires exactly once, with the new index already set.
TEST_F(ComboTest, ChoiceFromTheOpenListFires) {
    combo->SetItemIndex(0);
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    ASSERT_TRUE(list->isVisible());
    list->setCurrentIndex(list->model()->index(2, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(changes, (std::vector<int>{2}));
    EXPECT_EQ(combo->ItemIndex(), 2);
}

}  // namespace
