// The "Reader" tab through the real library to the simulated reader.
#include "SimWindowFixture.h"

#include "PageState.h"

namespace {

using Texts = std::vector<std::string>;

// Shows the Reader tab, then picks an inner page; Setup Para and Query Para act only on the items
// of the inner page on show, which EachPageTouchesOnlyItsOwnItems checks on the recording fake.
class ReaderEndToEndTest : public SimWindowFixture {
protected:
    void ShowInner(int page) {
        ShowPage(TForm1::TabReader);
        form->PageControl2->SetActivePageIndex(page);
    }
};

// Each control is moved off its factory value so that the query has to rewrite it; the expected
// texts match the start-up defaults in WorkModeStartsWithItsDefaults.
TEST_F(ReaderEndToEndTest, FirstQueryShowsTheFactoryValues) {
    ASSERT_TRUE(Connect());
    auto &f = *form;
    // Away from the factory values first, so that the query has to bring each one back.
    ShowInner(TForm1::PageWorkMode);
    f.RadioButton5->SetChecked(true);
    f.Edit7->SetText("99");
    f.CheckBox7->SetChecked(false);
    f.Edit70->SetText("5");
    f.ComboBox6->SetItemIndex(0);
    f.Edit4->SetText("3");
    EXPECT_EQ(QueryPara(), "Query Reader Parameter Successfully !");
    // Master-Slave Mode comes back checked, so the four trigger lists and Edit4 are disabled again
    // and show their factory indexes.
    EXPECT_EQ(WorkModeState(f),
              (Texts{"x", "-", "-", "10", "x", "x", "8", "(off)1", "(off)1", "(off)1", "(off)1", "(off)10"}));

    ShowInner(TForm1::PageOtherFunction);
    f.CheckBox65->SetChecked(true);
    f.ComboBox26->SetItemIndex(1);
    f.CheckBox66->SetChecked(true);
    f.Edit72->SetText("1");
    f.RadioGroup2->SetItemIndex(1);
    f.RadioGroup5->SetItemIndex(1);
    EXPECT_EQ(QueryPara(), "Query Reader Parameter Successfully !");
    // The reader's factory value is six zero bytes, so Edit6 shows twelve zeros, and every control
    // sits disabled because both function boxes read back clear.
    EXPECT_EQ(OtherFunctionState(f), (Texts{"-", "(off)5", "(off)000000000000", "-", "(off)65535", "(off)", "0", "0"}));
}

TEST_F(ReaderEndToEndTest, EachPageSetThenResetReadsBackTheSame) {
    ASSERT_TRUE(Connect());
    auto &f = *form;
    ShowInner(TForm1::PageWorkMode);
    f.RadioButton5->SetChecked(true);
    f.Edit7->SetText("25");
    f.Edit70->SetText("300");
    f.ComboBox4->SetItemIndex(0);
    f.ComboBox6->SetItemIndex(0);
    f.Edit4->SetText("7");
    EXPECT_EQ(SetupPara(), "Setup Reader Parameter Successfully !");
    // Taken from the page after the setup rather than from the typed texts, since this is the
    // state the later query must rebuild.
    const Texts workMode = WorkModeState(f);

    ShowInner(TForm1::PageOtherFunction);
    f.CheckBox65->SetChecked(true);
    f.ComboBox26->SetItemIndex(2);
    f.Edit6->SetText("0AB1C2");
    f.CheckBox66->SetChecked(true);
    f.Edit72->SetText("600");
    f.RadioGroup2->SetItemIndex(1);
    f.RadioGroup5->SetItemIndex(1);
    EXPECT_EQ(SetupPara(), "Setup Reader Parameter Successfully !");
    const Texts otherFunction = OtherFunctionState(f);

    // A new window after the reset, so no control can pass by still holding what was typed; g is
    // taken again because form now names that window.
    ResetAndReconnect();
    FreshWindow();
    auto &g = *form;
    ShowInner(TForm1::PageWorkMode);
    EXPECT_EQ(QueryPara(), "Query Reader Parameter Successfully !");
    EXPECT_EQ(WorkModeState(g), workMode);
    ShowInner(TForm1::PageOtherFunction);
    EXPECT_EQ(QueryPara(), "Query Reader Parameter Successfully !");
    EXPECT_EQ(OtherFunctionState(g), otherFunction);

    // Off-line off again goes through the same switch.
    g.CheckBox66->SetChecked(false);
    // The off-line function is switched off with a setup; checking the box afterwards without a
    // setup lets the query prove that the clear state reached the reader.
    EXPECT_EQ(SetupPara(), "Setup Reader Parameter Successfully !");
    g.CheckBox66->SetChecked(true);
    EXPECT_EQ(QueryPara(), "Query Reader Parameter Successfully !");
    EXPECT_FALSE(g.CheckBox66->Checked());
}

}  // namespace
