// The RF, frequency and I/O pages on the real library and the simulated reader: what Setup Para
// writes survives a reset and comes back through Query Para.
#include "SimWindowFixture.h"

namespace {

using Texts = std::vector<std::string>;

// Runs the configurator window against the simulated reader. Each test links, writes with Setup
// Para, restarts the reader through ResetAndConnect and then reads back with Query Para, so a
// value passes only if the reader kept it across the restart.
class PagesEndToEndTest : public SimWindowFixture {
protected:
    // The simulator as it starts by default, its reset delay included.
    std::vector<std::string> SimArgs() override { return {}; }

    // Every test starts here. The panel text "Communication Valid" confirms that the link probe
    // passed, not just that the port opened.
    void Link() {
        ASSERT_TRUE(Connect());
        ASSERT_EQ(Panel(1), "Communication Valid");
    }
    // Update Reader, then Connect again: the reader starts over from its parameter memory.
    void ResetAndConnect() {
        ResetAndReconnect();
        ASSERT_EQ(Panel(1), "Communication Valid");
    }
    // The Query and Setup buttons act on whichever tab and page is showing, so the page is shown
    // first. The mark taken before the click limits the returned log to the lines this click
    // produced.
    Texts Press(TBitBtn *button, int tab, int page = -1) {
        ShowPage(tab, page);
        const int mark = Mark();
        button->Click();
        return MessagesSince(mark);
    }
    Texts QueryPara(int tab, int page = -1) { return Press(form->BitBtn3, tab, page); }
    Texts SetupPara(int tab, int page = -1) { return Press(form->BitBtn4, tab, page); }

};

TEST_F(PagesEndToEndTest, AntennaPowerAndProtocolPagesReadTheFactoryValuesAndKeepWhatWasSet) {
    Link();
    // Factory: every channel at code 15, no antenna, no check, no protocol, TID length 4.
    form->ComboBox18->SetItemIndex(0);
    form->CheckBox9->SetChecked(true);
    form->CheckBox23->SetChecked(true);
    form->ComboBox27->SetItemIndex(3);
    EXPECT_EQ(QueryPara(TForm1::TabRfParameter, TForm1::PageAntennaPower),
              (Texts{"Query Power and Antenna Parameter Successfully !"}));
    // The item text keeps its trailing space, as the power list items do.
    EXPECT_EQ(form->ComboBox18->Text(), "30 ");
    EXPECT_FALSE(form->CheckBox9->Checked());
    EXPECT_EQ(QueryPara(TForm1::TabRfParameter, TForm1::PageSupportedProtocol),
              (Texts{"Query Supported Protocol Parameter Successfully !"}));
    EXPECT_FALSE(form->CheckBox23->Checked());
    EXPECT_EQ(form->ComboBox27->Text(), "4");

    // Only channels 1 and 4 get their boxes checked, so channel 2 keeps its factory power, which
    // the read-back after the restart depends on.
    form->CheckBox8->SetChecked(true);
    form->ComboBox18->SetItemIndex(8);    // "27.5"
    form->CheckBox15->SetChecked(true);
    form->ComboBox21->SetItemIndex(1);    // "21"
    form->CheckBox10->SetChecked(true);
    form->CheckBox12->SetChecked(true);
    form->CheckBox29->SetChecked(true);
    EXPECT_EQ(SetupPara(TForm1::TabRfParameter, TForm1::PageAntennaPower),
              (Texts{"Setup Power And Antenna Parameter Successfully !"}));
    form->CheckBox25->SetChecked(true);
    form->CheckBox40->SetChecked(true);
    form->ComboBox27->SetItemIndex(2);
    EXPECT_EQ(SetupPara(TForm1::TabRfParameter, TForm1::PageSupportedProtocol),
              (Texts{"Setup Supported Protocol Parameter Successfully !"}));

    ResetAndConnect();
    // Put the page back to its start before reading what the reader kept.
    for (TComboBox *list : {form->ComboBox18, form->ComboBox21}) list->SetItemIndex(13);
    for (TCheckBox *box : {form->CheckBox10, form->CheckBox12, form->CheckBox29, form->CheckBox25, form->CheckBox40})
        box->SetChecked(false);
    form->ComboBox27->SetItemIndex(0);

    EXPECT_EQ(QueryPara(TForm1::TabRfParameter, TForm1::PageAntennaPower),
              (Texts{"Query Power and Antenna Parameter Successfully !"}));
    EXPECT_EQ(form->ComboBox18->Text(), "27.5");
    EXPECT_EQ(form->ComboBox19->Text(), "30 ") << "channel 2 was not written";
    EXPECT_EQ(form->ComboBox21->Text(), "21");
    EXPECT_FALSE(form->CheckBox9->Checked());
    EXPECT_TRUE(form->CheckBox10->Checked());
    EXPECT_TRUE(form->CheckBox12->Checked());
    EXPECT_TRUE(form->CheckBox29->Checked());
    // The query ran the antenna's click rule: antenna 4 came back checked, so its check box is
    // enabled again.
    EXPECT_TRUE(form->CheckBox29->isEnabled());
    EXPECT_EQ(QueryPara(TForm1::TabRfParameter, TForm1::PageSupportedProtocol),
              (Texts{"Query Supported Protocol Parameter Successfully !"}));
    EXPECT_TRUE(form->CheckBox25->Checked());
    EXPECT_TRUE(form->CheckBox40->Checked());
    EXPECT_FALSE(form->CheckBox23->Checked());
    // Index 2 was written and comes back as the text "6". ComboBox27 is enabled again because the
    // Gen 2 TID box came back checked.
    EXPECT_EQ(form->ComboBox27->Text(), "6");
    EXPECT_TRUE(form->ComboBox27->isEnabled());
}

TEST_F(PagesEndToEndTest, ConnectShowsTheFactoryPlanAndAHoppingSetupComesBack) {
    Link();
    TForm1 &f = *form;
    // The list items follow start and step in units of 0.01 MHz. Item 9 reads 920.00 + 9 × 0.20 =
    // 921.8 MHz, and the count field gives the 20 items of both lists.
    EXPECT_EQ(f.Edit75->Text(), "92000");
    EXPECT_EQ(f.Edit76->Text(), "20");
    EXPECT_EQ(f.Edit77->Text(), "20");
    ASSERT_EQ(f.CheckListBox1->Count(), 20);
    ASSERT_EQ(f.ComboBox13->Items()->Count(), 20);
    EXPECT_EQ(f.ComboBox13->Items()->Strings(9), "10----921.8 MHz");
    EXPECT_TRUE(f.RadioButton12->Checked());
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(f.CheckListBox1->Checked(i)) << i;
    EXPECT_EQ(f.TrackBar14->Position(), 30);
    EXPECT_EQ(Messages().size(), 4u) << "the reload and the probe log nothing";

    // Only items 0 and 8, shown as channels 1 and 9, stay selected, and the track bar moves from
    // 30 to 12.
    f.UnselectAll->Click();
    f.CheckListBox1->SetChecked(0, true);
    f.CheckListBox1->SetChecked(8, true);
    f.TrackBar14->SetPosition(12);
    EXPECT_EQ(SetupPara(TForm1::TabRfParameter, TForm1::PageFrequency), (Texts{"Setup Frequency Parameter Successfully !"}));

    // Connect reloads the frequency page by itself, so the selection and the field beside the
    // track bar are back before any Query. Position 12 shows as "120".
    ResetAndConnect();
    std::vector<int> checked;
    for (int i = 0; i < f.CheckListBox1->Count(); ++i)
        if (f.CheckListBox1->Checked(i)) checked.push_back(i + 1);
    EXPECT_EQ(checked, (std::vector<int>{1, 9}));
    EXPECT_EQ(f.Edit16->Text(), "120");

    // SelectAll spoils the selection, so the explicit query must bring back channels 1 and 9 on
    // its own.
    f.SelectAll->Click();
    EXPECT_EQ(QueryPara(TForm1::TabRfParameter, TForm1::PageFrequency), (Texts{"Query Frequency Parameter Successfully !"}));
    checked.clear();
    for (int i = 0; i < f.CheckListBox1->Count(); ++i)
        if (f.CheckListBox1->Checked(i)) checked.push_back(i + 1);
    EXPECT_EQ(checked, (std::vector<int>{1, 9}));

    // A new plan and a fixed channel, written with "Must Setting".
    f.CheckBox1->SetChecked(true);
    f.Edit75->SetText("90250");
    f.Edit76->SetText("50");
    f.Edit77->SetText("60");
    f.RadioButton11->SetChecked(true);
    f.ComboBox13->SetItemIndex(6);
    EXPECT_EQ(SetupPara(TForm1::TabRfParameter, TForm1::PageFrequency), (Texts{"Setup Frequency Parameter Successfully !"}));
    ResetAndConnect();
    // The new plan has 60 items from 902.50 MHz in 0.50 MHz steps, so item 6 reads 902.50 + 6 ×
    // 0.50 = 905.5 MHz.
    EXPECT_EQ(f.Edit75->Text(), "90250");
    ASSERT_EQ(f.ComboBox13->Items()->Count(), 60);
    EXPECT_TRUE(f.RadioButton11->Checked());
    EXPECT_EQ(f.ComboBox13->Text(), "7----905.5 MHz");
    // Item 56 exists only under the 60-channel plan, and with the fixed channel chosen it is
    // disabled.
    EXPECT_FALSE(f.CheckListBox1->ItemEnabled(56));
}

TEST_F(PagesEndToEndTest, IoTabReadsTheFactoryValuesAndKeepsWhatWasSet) {
    Link();
    TForm1 &f = *form;
    // "1" is put in so the factory query visibly replaces it with "20".
    f.Edit82->SetText("1");
    EXPECT_EQ(QueryPara(TForm1::TabIoParameter), (Texts{"Query I/O Parameter Successfully !"}));
    EXPECT_EQ(f.Edit82->Text(), "20");
    EXPECT_FALSE(f.CheckBox39->Checked());
    EXPECT_TRUE(f.RadioButton15->Checked()) << "the factory byte 0 has no continue bit";

    f.CheckBox39->SetChecked(true);
    f.CheckBox51->SetChecked(true);
    f.CheckBox52->SetChecked(true);
    f.CheckBox59->SetChecked(true);
    f.Edit83->SetText("5");
    f.Edit84->SetText("250");
    f.CheckBox56->SetChecked(true);
    f.CheckBox54->SetChecked(true);
    f.CheckBox61->SetChecked(true);
    f.RadioButton14->SetChecked(true);
    f.Edit86->SetText("42");
    EXPECT_EQ(SetupPara(TForm1::TabIoParameter), (Texts{"Setup I/O Parameter Successfully !"}));

    ResetAndConnect();
    // Every control set before the restart is cleared or set to "1", so the query alone has to
    // restore it.
    for (TCheckBox *box : {f.CheckBox39, f.CheckBox51, f.CheckBox52, f.CheckBox59, f.CheckBox56, f.CheckBox54, f.CheckBox61})
        box->SetChecked(false);
    f.RadioButton15->SetChecked(true);
    for (TEdit *edit : {f.Edit83, f.Edit84, f.Edit86}) edit->SetText("1");

    EXPECT_EQ(QueryPara(TForm1::TabIoParameter), (Texts{"Query I/O Parameter Successfully !"}));
    for (TCheckBox *box : {f.CheckBox39, f.CheckBox51, f.CheckBox52, f.CheckBox59, f.CheckBox56, f.CheckBox54, f.CheckBox61})
        EXPECT_TRUE(box->Checked()) << box->objectName().toStdString();
    // The page's other boxes were never checked and must read back clear.
    for (TCheckBox *box : {f.CheckBox49, f.CheckBox58, f.CheckBox48, f.CheckBox50, f.CheckBox57, f.CheckBox55, f.CheckBox53,
                           f.CheckBox60})
        EXPECT_FALSE(box->Checked()) << box->objectName().toStdString();
    EXPECT_TRUE(f.RadioButton14->Checked());
    EXPECT_EQ(f.Edit83->Text(), "5");
    EXPECT_EQ(f.Edit84->Text(), "250");
    // Edit84 and Edit86 come back enabled as well as holding their values.
    EXPECT_TRUE(f.Edit84->isEnabled());
    EXPECT_EQ(f.Edit86->Text(), "42");
    EXPECT_TRUE(f.Edit86->isEnabled());
}

}  // namespace
