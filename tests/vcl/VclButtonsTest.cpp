// Check boxes, radio buttons, radio groups and bitmap buttons.
#include "VclTestSupport.h"

#include <QStyleFactory>

#include <memory>

namespace {

// A click on the button's mark, where the operator clicks.
void ClickMark(QWidget *w) {
    // The x offset of 8 is fixed and not scaled, so on a 25-pixel-high radio the press lands at
    // (8, 12), near the left edge where the mark is drawn.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

class ButtonsTest : public ShownForm {};

// OnClick is expected on each real change of Checked, whether from SetChecked, a mouse click or
// Space, and the handler already sees the new state; the repeated SetChecked(true) adds nothing,
// so four changes give true, false, true, false.
TEST_F(ButtonsTest, CheckBoxClickFollowsEveryStateChange) {
    auto *box = new TCheckBox(form);
    box->SetCaption(QStringLiteral("Check"));
    std::vector<bool> seen;
    box->OnClick = [&](TObject *) { seen.push_back(box->Checked()); };
    Show(box);
    box->SetChecked(true);
    box->SetChecked(true);   // no change, no event
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_Space);
    box->SetChecked(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
}

// Three radios share one group box, and a fourth sits straight on the form and starts checked, so
// exclusivity can be checked per parent; clicks records the index of each radio whose OnClick ran.
class RadioTest : public ButtonsTest {
protected:
    void SetUp() override {
        ButtonsTest::SetUp();
        auto *group = new TGroupBox(form);
        group->setGeometry(0, 0, 200, 150);
        for (int i = 0; i < 3; ++i) {
            radios[i] = new TRadioButton(group);
            radios[i]->setGeometry(5, 20 + 30 * i, 150, 25);
            radios[i]->SetCaption(QStringLiteral("r%1").arg(i));
            // i is captured by value because the loop variable no longer exists when a handler
            // runs.
            radios[i]->OnClick = [this, i](TObject *) { clicks.push_back(i); };
        }
        other = new TRadioButton(form);
        other->setGeometry(220, 20, 100, 25);
        other->SetChecked(true);
        Show();
    }
    // Gives the indices of the checked radios in ascending order: empty when none is checked, and
    // more than one entry if exclusivity broke.
    std::vector<int> Checked() const {
        std::vector<int> out;
        for (int i = 0; i < 3; ++i)
            if (radios[i]->Checked()) out.push_back(i);
        return out;
    }
    TRadioButton *radios[3] = {};
    TRadioButton *other = nullptr;
    std::vector<int> clicks;
};

// Checking radio 0 by program fires its OnClick; the click on 2 fires for 2 and unchecks 0 without
// firing for 0, hence clicks {0, 2}.
TEST_F(RadioTest, CheckingOneUnchecksItsSiblingsOnly) {
    radios[0]->SetChecked(true);
    ClickMark(radios[2]);
    EXPECT_EQ(Checked(), (std::vector<int>{2}));
    EXPECT_TRUE(other->Checked());   // another parent: untouched
    EXPECT_EQ(clicks, (std::vector<int>{0, 2}));
}

// clicks is cleared so that only the click's effect is measured, not the SetChecked above, which
// fires.
TEST_F(RadioTest, ClickOnTheCheckedOneKeepsItAndFiresNothing) {
    radios[1]->SetChecked(true);
    clicks.clear();
    ClickMark(radios[1]);
    EXPECT_EQ(Checked(), (std::vector<int>{1}));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(RadioTest, NoneCheckedIsALegalState) {
    radios[1]->SetChecked(true);
    radios[1]->SetChecked(false);
    EXPECT_TRUE(Checked().empty());
    EXPECT_EQ(clicks, (std::vector<int>{1}));   // unchecking fires nothing
    ClickMark(radios[0]);
    EXPECT_EQ(Checked(), (std::vector<int>{0}));
}

// Indices 0 to 2 choose that item; 3 and 99 lie past the last item and leave the index as it was
// (2); -1 and -5 clear it to -1. Each row also requires that only the button at the index is
// checked. Only 0, 2 and 1 are changes to a chosen item, so clicks ends as {0, 2, 1}.
TEST_F(ButtonsTest, RadioGroupIndexRules) {
    auto *group = new TRadioGroup(form);
    group->setGeometry(0, 0, 200, 150);
    group->Items()->AddStrings({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    std::vector<int> clicks;
    group->OnClick = [&](TObject *) { clicks.push_back(group->ItemIndex()); };
    Show();
    struct Case {
        int set;
        int index;
    } cases[] = {{0, 0}, {2, 2}, {3, 2}, {99, 2}, {-1, -1}, {1, 1}, {-5, -1}};
    for (const Case &c : cases) {
        group->SetItemIndex(c.set);
        EXPECT_EQ(group->ItemIndex(), c.index) << c.set;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(group->Button(i)->Checked(), i == c.index) << c.set;
    }
    // A change of the chosen item fires, whoever makes it; choosing none does not.
    EXPECT_EQ(clicks, (std::vector<int>{0, 2, 1}));
    // An operator click must update ItemIndex before OnClick runs, so the handler records 0.
    ClickMark(group->Button(0));
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_EQ(clicks.back(), 0);
}

// Each kind is set by its name and must round-trip through Kind and KindName; bkOK and bkYes
// become default, bkCancel and bkNo cancel, bkClose neither, and bkCustom alone has no glyph.
TEST_F(ButtonsTest, BitBtnKindsGiveGlyphsAndKeyRoles) {
    struct Case {
        TBitBtnKind kind;
        const char *name;
        bool isDefault, isCancel, glyph;
    } cases[] = {{bkCustom, "bkCustom", false, false, false}, {bkOK, "bkOK", true, false, true},
                 {bkYes, "bkYes", true, false, true},         {bkCancel, "bkCancel", false, true, true},
                 {bkNo, "bkNo", false, true, true},           {bkClose, "bkClose", false, false, true}};
    for (const Case &c : cases) {
        TBitBtn b(form);
        b.SetKindName(QString::fromLatin1(c.name));
        EXPECT_EQ(b.Kind(), c.kind) << c.name;
        EXPECT_EQ(b.KindName(), QString::fromLatin1(c.name));
        EXPECT_EQ(b.Default(), c.isDefault) << c.name;
        EXPECT_EQ(b.Cancel(), c.isCancel) << c.name;
        EXPECT_EQ(!b.icon().isNull(), c.glyph) << c.name;
    }
}

// Buttons of one kind show one shared glyph, made once from the style; a button with a style
// of its own gets that style's glyph.
TEST_F(ButtonsTest, BitBtnGlyphsAreSharedPerKindAndStyle) {
    // QStyleFactory::create returns null for an unknown style, which the assert catches; the style
    // is declared before the buttons so that it outlives own, which points to it.
    std::unique_ptr<QStyle> other(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_TRUE(other);
    TBitBtn ok1(form), ok2(form), cancel(form), own(form);
    own.setStyle(other.get());
    for (TBitBtn *b : {&ok1, &ok2, &own}) b->SetKind(bkOK);
    cancel.SetKind(bkCancel);
    // Equal cacheKey values mean the two icons share the same data, not merely look alike.
    EXPECT_EQ(ok1.icon().cacheKey(), ok2.icon().cacheKey());
    EXPECT_NE(ok1.icon().cacheKey(), cancel.icon().cacheKey());
    EXPECT_NE(own.icon().cacheKey(), ok1.icon().cacheKey());
    EXPECT_FALSE(own.icon().isNull());
    TBitBtn ok3(form);
    ok3.SetKind(bkOK);   // after the other style: the first style's glyph again
    EXPECT_EQ(ok3.icon().cacheKey(), ok1.icon().cacheKey());
}

// The handler must see the form still visible, so the close happens only after OnClick returns.
TEST_F(ButtonsTest, CloseKindClosesTheWindowAfterItsHandler) {
    auto *quit = new TBitBtn(form);
    quit->SetKind(bkClose);
    bool openDuringHandler = false;
    quit->OnClick = [&](TObject *) { openDuringHandler = form->isVisible(); };
    Show();
    QTest::mouseClick(quit, Qt::LeftButton);
    EXPECT_TRUE(openDuringHandler);
    EXPECT_FALSE(form->isVisible());
}

// StrToInt on an empty string raises; the close is skipped, and the message reaches the fixture's
// errors list.
TEST_F(ButtonsTest, CloseKindStaysOpenWhenItsHandlerRaises) {
    auto *quit = new TBitBtn(form);
    quit->SetKind(bkClose);
    quit->OnClick = [](TObject *) { StrToInt(QString()); };
    Show();
    quit->Click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(errors.messages, QStringList{"'' is not a valid integer value"});
}

// Click() by program also honours Enabled: of the three attempts, only the one after re-enabling
// counts.
TEST_F(ButtonsTest, DisabledButtonIgnoresClick) {
    auto *b = new TButton(form);
    int clicks = 0;
    b->OnClick = [&](TObject *) { ++clicks; };
    Show();
    b->SetEnabled(false);
    b->Click();
    QTest::mouseClick(b, Qt::LeftButton);
    b->SetEnabled(true);
    b->Click();
    EXPECT_EQ(clicks, 1);
}

// Only operator toggles fire OnClickCheck: SetChecked does not, while Space and a direct
// setCheckState on the item do; renaming an item changes its data yet fires nothing.
TEST_F(ButtonsTest, CheckListBoxReportsOperatorTogglesOnly) {
    auto *list = new TCheckListBox(form);
    list->setGeometry(0, 0, 200, 120);
    list->Items()->AddStrings({QStringLiteral("a"), QStringLiteral("b")});
    int clicks = 0;
    list->OnClickCheck = [&](TObject *) { ++clicks; };
    Show(list);
    list->SetChecked(1, true);
    EXPECT_TRUE(list->Checked(1));
    EXPECT_EQ(clicks, 0);
    list->SetItemIndex(0);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(list->Checked(0));
    EXPECT_EQ(clicks, 1);
    list->item(1)->setCheckState(Qt::Unchecked);   // as a click on the mark does
    EXPECT_EQ(clicks, 2);
    list->Items()->SetStrings(0, QStringLiteral("renamed"));
    EXPECT_EQ(clicks, 2);
}

// Setting 5 twice fires once, Right steps by one to 6, and 99 is clamped to Max, so the handler
// sees 20.
TEST_F(ButtonsTest, TrackBarChangeOnEveryPositionChange) {
    auto *bar = new TTrackBar(form);
    bar->SetMin(0);
    bar->SetMax(20);
    std::vector<int> seen;
    bar->OnChange = [&](TObject *) { seen.push_back(bar->Position()); };
    Show(bar);
    bar->SetPosition(5);
    bar->SetPosition(5);
    QTest::keyClick(bar, Qt::Key_Right);
    bar->SetPosition(99);
    EXPECT_EQ(seen, (std::vector<int>{5, 6, 20}));
}

}  // namespace
