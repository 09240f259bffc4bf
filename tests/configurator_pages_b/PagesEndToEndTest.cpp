// The RF, frequency and I/O pages on the real library and the simulated reader: what Setup Para
// writes survives a reset and comes back through Query Para.
#include "WindowFixture.h"

#include "SimProcess.h"

namespace {

using Texts = std::vector<std::string>;

class PagesEndToEndTest : public WindowFixture {
protected:
    void SetUp() override {
        sim = std::make_unique<test::SimProcess>();
        WindowFixture::SetUp();
        ChoosePort("TCP/IP");
        Form().Edit71->SetText(QString::fromStdString(sim->Address()));
    }
    void TearDown() override {
        WindowFixture::TearDown();
        sim.reset();
    }
    void Connect() {
        Form().Button1->Click();
        ASSERT_EQ(Panel(1), "Communication Valid");
    }
    // Update Reader, then Connect again: the reader starts over from its parameter memory.
    void ResetAndConnect() {
        Form().Button3->Click();
        ASSERT_EQ(Messages().back(), "Update Reader Parameter Successfully !");
        Connect();
    }
    Texts Press(TBitBtn *button, int tab, int page = -1) {
        ShowPage(tab, page);
        const int mark = Mark();
        button->Click();
        return MessagesSince(mark);
    }
    Texts Query(int tab, int page = -1) { return Press(Form().BitBtn3, tab, page); }
    Texts Setup(int tab, int page = -1) { return Press(Form().BitBtn4, tab, page); }

    std::unique_ptr<test::SimProcess> sim;
};

TEST_F(PagesEndToEndTest, AntennaPowerAndProtocolPagesReadTheFactoryValuesAndKeepWhatWasSet) {
    Connect();
    // Factory: every channel at code 15, no antenna, no check, no protocol, TID length 4.
    Form().ComboBox18->SetItemIndex(0);
    Form().CheckBox9->SetChecked(true);
    Form().CheckBox23->SetChecked(true);
    Form().ComboBox27->SetItemIndex(3);
    EXPECT_EQ(Query(TForm1::TabRfParameter, TForm1::PageAntennaPower),
              (Texts{"Query Power and Antenna Parameter Successfully !"}));
    EXPECT_EQ(Form().ComboBox18->Text(), "30 ");
    EXPECT_FALSE(Form().CheckBox9->Checked());
    EXPECT_EQ(Query(TForm1::TabRfParameter, TForm1::PageSupportedProtocol),
              (Texts{"Query Supported Protocol Parameter Successfully !"}));
    EXPECT_FALSE(Form().CheckBox23->Checked());
    EXPECT_EQ(Form().ComboBox27->Text(), "4");

    Form().CheckBox8->SetChecked(true);
    Form().ComboBox18->SetItemIndex(8);    // "27.5"
    Form().CheckBox15->SetChecked(true);
    Form().ComboBox21->SetItemIndex(1);    // "21"
    Form().CheckBox10->SetChecked(true);
    Form().CheckBox12->SetChecked(true);
    Form().CheckBox29->SetChecked(true);
    EXPECT_EQ(Setup(TForm1::TabRfParameter, TForm1::PageAntennaPower),
              (Texts{"Setup Power And Antenna Parameter Successfully !"}));
    Form().CheckBox25->SetChecked(true);
    Form().CheckBox40->SetChecked(true);
    Form().ComboBox27->SetItemIndex(2);
    EXPECT_EQ(Setup(TForm1::TabRfParameter, TForm1::PageSupportedProtocol),
              (Texts{"Setup Supported Protocol Parameter Successfully !"}));

    ResetAndConnect();
    // Put the page back to its start before reading what the reader kept.
    for (TComboBox *list : {Form().ComboBox18, Form().ComboBox21}) list->SetItemIndex(13);
    for (TCheckBox *box : {Form().CheckBox10, Form().CheckBox12, Form().CheckBox29, Form().CheckBox25, Form().CheckBox40})
        box->SetChecked(false);
    Form().ComboBox27->SetItemIndex(0);

    EXPECT_EQ(Query(TForm1::TabRfParameter, TForm1::PageAntennaPower),
              (Texts{"Query Power and Antenna Parameter Successfully !"}));
    EXPECT_EQ(Form().ComboBox18->Text(), "27.5");
    EXPECT_EQ(Form().ComboBox19->Text(), "30 ") << "channel 2 was not written";
    EXPECT_EQ(Form().ComboBox21->Text(), "21");
    EXPECT_FALSE(Form().CheckBox9->Checked());
    EXPECT_TRUE(Form().CheckBox10->Checked());
    EXPECT_TRUE(Form().CheckBox12->Checked());
    EXPECT_TRUE(Form().CheckBox29->Checked());
    EXPECT_TRUE(Form().CheckBox29->isEnabled());
    EXPECT_EQ(Query(TForm1::TabRfParameter, TForm1::PageSupportedProtocol),
              (Texts{"Query Supported Protocol Parameter Successfully !"}));
    EXPECT_TRUE(Form().CheckBox25->Checked());
    EXPECT_TRUE(Form().CheckBox40->Checked());
    EXPECT_FALSE(Form().CheckBox23->Checked());
    EXPECT_EQ(Form().ComboBox27->Text(), "6");
    EXPECT_TRUE(Form().ComboBox27->isEnabled());
}

}  // namespace
