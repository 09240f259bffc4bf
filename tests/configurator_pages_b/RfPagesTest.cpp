// The "Antenna  Power" and "Supported Protocol" pages on the recording fake.
#include "ConfiguratorFixture.h"

#include <array>

namespace {

using Texts = std::vector<std::string>;
// Drives the two RF pages against the recording fake library. Each test starts linked, queues
// answers or failures for the parameter reads and writes, presses Query Para or Setup Para, and
// compares the logged texts and the recorded parameter calls.
class RfPagesTest : public ConfiguratorFixture {
protected:
    using Calls = std::vector<ParaCall>;

    void SetUp() override {
        ConfiguratorFixture::SetUp();
        ConnectLinked();
    }
    // The four helper arrays line up by channel: index i of the channel boxes, power lists,
    // antennas and checks all belong to channel i + 1, and the tests index them together.
    std::array<TCheckBox *, 4> ChannelBoxes() { return {form->CheckBox8, form->CheckBox13, form->CheckBox14, form->CheckBox15}; }
    std::array<TComboBox *, 4> PowerLists() { return {form->ComboBox18, form->ComboBox19, form->ComboBox20, form->ComboBox21}; }
    std::array<TCheckBox *, 4> Antennas() { return {form->CheckBox9, form->CheckBox10, form->CheckBox11, form->CheckBox12}; }
    std::array<TCheckBox *, 4> Checks() { return {form->CheckBox26, form->CheckBox27, form->CheckBox28, form->CheckBox29}; }
    // The order follows the protocol byte: bits 0, 1, 2, 4, 5 and 6 map to these six boxes in
    // turn, as the cases of ProtocolBitsAndTidLength show.
    std::array<TCheckBox *, 6> Protocols() {
        return {form->CheckBox23, form->CheckBox24, form->CheckBox25, form->CheckBox35, form->CheckBox36, form->CheckBox40};
    }

    // Runs Query Para or Setup Para on a page and returns what it logged.
    Texts Run(int page, TBitBtn *button) {
        ShowPage(TForm1::TabRfParameter, page);
        // Clearing the fake's calls before the click makes Reads() and Writes() cover only this
        // run.
        fake::ClearCalls();
        const int mark = Mark();
        button->Click();
        return MessagesSince(mark);
    }
    Texts SetupPower() { return Run(TForm1::PageAntennaPower, form->BitBtn4); }
    Texts QueryPower() { return Run(TForm1::PageAntennaPower, form->BitBtn3); }
    Texts SetupProtocol() { return Run(TForm1::PageSupportedProtocol, form->BitBtn4); }
    Texts QueryProtocol() { return Run(TForm1::PageSupportedProtocol, form->BitBtn3); }
};

TEST_F(RfPagesTest, StartState) {
    // Fourteen items, index 0 to 13. The page writes code index + 2, so "20 " is code 2 and "30 "
    // is code 15.
    const QStringList power{"20 ", "21", "22 ", "23 ", "24  ", "25  ", "26   ", "27   ",
                            "27.5", "28  ", "28.5", "29   ", "29.5", "30 "};
    for (TComboBox *list : PowerLists()) {
        EXPECT_EQ(list->Items()->ToStringList(), power) << list->objectName().toStdString();
        EXPECT_EQ(list->Text(), "30 ");
        EXPECT_FALSE(list->isEnabled());
    }
    for (TCheckBox *box : ChannelBoxes()) EXPECT_FALSE(box->Checked());
    for (TCheckBox *box : Antennas()) EXPECT_FALSE(box->Checked());
    for (TCheckBox *box : Checks()) {
        EXPECT_FALSE(box->Checked());
        EXPECT_FALSE(box->isEnabled());
    }
    // Gen 2 TID is the only protocol with dependents, Label103 and ComboBox27, and both stay
    // disabled until it is checked.
    const QStringList captions{"ISO18000-6B", "EPC Class 1", "Gen 2  EPC", "Rail Tag", "Container Tag", "Gen 2  TID"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Protocols()[i]->Caption(), captions[i]);
        EXPECT_FALSE(Protocols()[i]->Checked());
    }
    EXPECT_FALSE(form->Label103->isEnabled());
    EXPECT_FALSE(form->ComboBox27->isEnabled());
    // The TID length written is index + 4, so the items "4" to "7" are indexes 0 to 3.
    EXPECT_EQ(form->ComboBox27->Items()->ToStringList(), (QStringList{"4", "5", "6", "7"}));
    EXPECT_EQ(form->ComboBox27->ItemIndex(), 0);
}

TEST_F(RfPagesTest, ClickRulesEnableTheDependentsAndKeepTheirState) {
    struct Case {
        TCheckBox *box;
        std::vector<QWidget *> dependents;
    };
    const std::vector<Case> cases{
        {form->CheckBox8, {form->ComboBox18}},   {form->CheckBox13, {form->ComboBox19}},
        {form->CheckBox14, {form->ComboBox20}},  {form->CheckBox15, {form->ComboBox21}},
        {form->CheckBox9, {form->CheckBox26}},   {form->CheckBox10, {form->CheckBox27}},
        {form->CheckBox11, {form->CheckBox28}},  {form->CheckBox12, {form->CheckBox29}},
        {form->CheckBox40, {form->Label103, form->ComboBox27}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box->Caption().toStdString());
        // CheckBox40 sits on the protocol page and the rest on the antenna power page; each box is
        // clicked with its own page showing.
        ShowPage(TForm1::TabRfParameter, c.box == form->CheckBox40 ? TForm1::PageSupportedProtocol : TForm1::PageAntennaPower);
        QTest::mouseClick(c.box, Qt::LeftButton);   // as the operator clicks it
        for (QWidget *d : c.dependents) EXPECT_TRUE(d->isEnabled()) << d->objectName().toStdString();
        if (auto *dependentBox = qobject_cast<TCheckBox *>(c.dependents[0])) dependentBox->SetChecked(true);
        // Clearing the box in code runs the same rule, so the dependents go disabled again without
        // a click.
        c.box->SetChecked(false);
        for (QWidget *d : c.dependents) EXPECT_FALSE(d->isEnabled()) << d->objectName().toStdString();
        if (auto *dependentBox = qobject_cast<TCheckBox *>(c.dependents[0])) {
            EXPECT_TRUE(dependentBox->Checked()) << "a disabled box keeps its mark";
        }
    }
    // The click rules change only the window and never reach the library.
    EXPECT_TRUE(fake::Calls().empty());
}

TEST_F(RfPagesTest, SetupWritesCheckedChannelsThenAntennasThenChecks) {
    struct Case {
        const char *name;
        std::array<int, 4> channels;   // power list index per channel; -2: box clear, -1: no item
        std::array<bool, 4> antennas, checks;
        Calls writes;
    };
    // Writes go in a fixed order: each checked channel's power at 192, 208, 224 and 240 for
    // channels 1 to 4, then the antenna mask at 153 and the check mask at 154, with bit 0 for the
    // first control. Antennas 1 and 3 give 0x05, and a list with no item writes -1 + 2 = 1.
    const std::vector<Case> cases{
        {"nothing checked: two calls", {-2, -2, -2, -2}, {}, {}, {{153, 1, {0}}, {154, 1, {0}}}},
        {"channel 1 at 30 with antennas 1 and 3", {13, -2, -2, -2}, {true, false, true, false}, {},
         {{192, 1, {15}}, {153, 1, {0x05}}, {154, 1, {0x00}}}},
        {"every channel, lowest to highest code", {0, 1, 8, 12}, {true, true, true, true}, {true, true, true, true},
         {{192, 1, {2}}, {208, 1, {3}}, {224, 1, {10}}, {240, 1, {14}}, {153, 1, {0x0F}}, {154, 1, {0x0F}}}},
        {"a list with no item writes 1", {-2, -2, -1, -2}, {}, {}, {{224, 1, {1}}, {153, 1, {0}}, {154, 1, {0}}}},
        {"check 1 under a cleared antenna 1", {-2, -2, -2, -2}, {false, true, false, false}, {true, false, false, true},
         {{153, 1, {0x02}}, {154, 1, {0x09}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 4; ++i) {
            ChannelBoxes()[i]->SetChecked(c.channels[i] != -2);
            // A cleared channel still gets index 13, so its list is in a known state, but its
            // power is not written.
            PowerLists()[i]->SetItemIndex(c.channels[i] == -2 ? 13 : c.channels[i]);
            // The check mark first: clearing its antenna afterwards disables it, mark kept.
            Antennas()[i]->SetChecked(true);
            Checks()[i]->SetChecked(c.checks[i]);
            Antennas()[i]->SetChecked(c.antennas[i]);
        }
        EXPECT_EQ(SetupPower(), (Texts{"Setup Power And Antenna Parameter Successfully !"}));
        EXPECT_EQ(Writes(), c.writes);
    }
    // The last case cleared antenna 1, so its check box ends disabled, although its mark was still
    // written as bit 0 of 0x09.
    EXPECT_FALSE(form->CheckBox26->isEnabled());
}

TEST_F(RfPagesTest, SetupFailuresLogTheirTextsAndTheRestStillRun) {
    for (TCheckBox *box : ChannelBoxes()) box->SetChecked(true);
    // All four channels are checked, so six writes happen and six queued failures cover them. Each
    // failing item logs its own text, the run goes on, and the summary failure comes last.
    for (int i = 0; i < 6; ++i) FailWrite();
    EXPECT_EQ(SetupPower(), (Texts{"Setup Channel 1 Power Parameter Failed !", "Setup Channel 2 Power Parameter Failed !",
                                   "Setup Channel 3 Power Parameter Failed !", "Setup Channel 4 Power Parameter Failed !",
                                   "Setup Work Antenna Parameter Failed !", "Setup Antenna Check Parameter Failed !",
                                   "Setup Power And Antenna Parameter Failed !"}));
    EXPECT_EQ(Writes().size(), 6u);

    // With channel 2 cleared, only three channel writes happen and three answers cover them. The
    // queued failure lands on the antenna write, and the check write, with nothing queued, logs no
    // failure.
    form->CheckBox13->SetChecked(false);
    AnswerWrite();
    AnswerWrite();
    AnswerWrite();
    FailWrite();   // the work antennas
    EXPECT_EQ(SetupPower(), (Texts{"Setup Work Antenna Parameter Failed !", "Setup Power And Antenna Parameter Failed !"}));
}

TEST_F(RfPagesTest, QueryShowsPowersAntennasAndChecks) {
    form->CheckBox8->SetChecked(true);
    // Every channel is read whatever its box says. A code maps to index code - 2, so 15 gives "30
    // " and 2 gives "20 ", while 0 and 16 fall outside 2 to 15 and leave the list without an item.
    for (uint8_t code : {15, 2, 0, 16}) AnswerRead({code});
    AnswerRead({0xF5});   // antennas 1 and 3; the high bits are not antennas
    AnswerRead({0x0A});   // checks 2 and 4
    EXPECT_EQ(QueryPower(), (Texts{"Query Power and Antenna Parameter Successfully !"}));
    // Reads follow the same order as the writes.
    EXPECT_EQ(Reads(), (Calls{{192, 1, {}}, {208, 1, {}}, {224, 1, {}}, {240, 1, {}}, {153, 1, {}}, {154, 1, {}}}));
    EXPECT_EQ(form->ComboBox18->Text(), "30 ");
    EXPECT_EQ(form->ComboBox19->Text(), "20 ");
    EXPECT_EQ(form->ComboBox20->ItemIndex(), -1) << "code 0 has no item";
    EXPECT_EQ(form->ComboBox21->ItemIndex(), -1) << "code 16 has no item";
    EXPECT_TRUE(form->ComboBox18->isEnabled()) << "the channel boxes are not touched";
    EXPECT_FALSE(form->ComboBox19->isEnabled());
    const std::array<bool, 4> antennas{true, false, true, false}, checks{false, true, false, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Antennas()[i]->Checked(), antennas[i]) << i;
        // After the query, each check box's enabled state follows its antenna, as if the antenna
        // box had been set.
        EXPECT_EQ(Checks()[i]->isEnabled(), antennas[i]) << "follows its antenna " << i;
        EXPECT_EQ(Checks()[i]->Checked(), checks[i]) << i;
    }

    // The list left without an item writes code 1 once its channel is checked.
    form->CheckBox14->SetChecked(true);
    SetupPower();
    EXPECT_EQ(Writes().at(1), (ParaCall{224, 1, {1}}));
}

TEST_F(RfPagesTest, FailedQueryItemsLogAndLeaveTheirControls) {
    // These are set so the failed reads can be seen to leave them alone.
    form->ComboBox20->SetItemIndex(4);
    form->CheckBox11->SetChecked(true);
    // Answers are taken in read order: channel 1 gets code 3, channel 2 code 4, channel 3 fails,
    // channel 4 gets code 5, then both mask reads fail.
    AnswerRead({3});
    AnswerRead({4});
    FailRead();
    AnswerRead({5});
    FailRead();
    FailRead();
    EXPECT_EQ(QueryPower(), (Texts{"Query Channel 3 Power Parameter Failed !", "Query Work Antenna Parameter Failed !",
                                   "Query Antenna Check Parameter Failed !", "Query Power and Antenna Parameter Failed !"}));
    // Codes 3 and 5 give indexes 1 and 3, and channel 3 keeps its index 4.
    EXPECT_EQ(form->ComboBox18->ItemIndex(), 1);
    EXPECT_EQ(form->ComboBox20->ItemIndex(), 4);
    EXPECT_EQ(form->ComboBox21->ItemIndex(), 3);
    EXPECT_TRUE(form->CheckBox11->Checked());
    for (TCheckBox *box : Checks()) EXPECT_FALSE(box->Checked());
}

TEST_F(RfPagesTest, ProtocolBitsAndTidLength) {
    struct Case {
        uint8_t protocol, tidLength;
        std::array<bool, 6> boxes;
        int tidIndex;
        Calls writesBack;   // Setup right after the query
    };
    // 0xFF checks all six boxes, yet only the known bits, 0x77, are written back. TID length 7 is
    // index 3 and writes 7 again. A length outside 4 to 7 leaves ComboBox27 without an item, and
    // Setup then writes -1 + 4 = 3.
    const std::vector<Case> cases{
        {0xFF, 7, {true, true, true, true, true, true}, 3, {{98, 1, {0x77}}, {66, 1, {7}}}},
        {0x88, 4, {}, 0, {{98, 1, {0x00}}, {66, 1, {4}}}},   // only unknown bits: written back as 0
        {0x41, 8, {true, false, false, false, false, true}, -1, {{98, 1, {0x41}}, {66, 1, {3}}}},
        {0x14, 3, {false, false, true, true, false, false}, -1, {{98, 1, {0x14}}, {66, 1, {3}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.protocol));
        AnswerRead({c.protocol});
        AnswerRead({c.tidLength});
        EXPECT_EQ(QueryProtocol(), (Texts{"Query Supported Protocol Parameter Successfully !"}));
        EXPECT_EQ(Reads(), (Calls{{98, 1, {}}, {66, 1, {}}}));
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Protocols()[i]->Checked(), c.boxes[i]) << i;
        EXPECT_EQ(form->ComboBox27->ItemIndex(), c.tidIndex);
        EXPECT_EQ(form->ComboBox27->isEnabled(), c.boxes[5]) << "Gen 2  TID ran its click rule";
        EXPECT_EQ(form->Label103->isEnabled(), c.boxes[5]);
        EXPECT_EQ(SetupProtocol(), (Texts{"Setup Supported Protocol Parameter Successfully !"}));
        EXPECT_EQ(Writes(), c.writesBack);
    }
}

TEST_F(RfPagesTest, ProtocolFailuresHaveNoTextsOfTheirOwn) {
    // CheckBox24 and index 2 must survive the failed reads. Setup then writes them as bit 1, 0x02,
    // and 2 + 4 = 6.
    form->CheckBox24->SetChecked(true);
    form->ComboBox27->SetItemIndex(2);
    FailRead();
    FailRead();
    // Unlike the power page, a failed protocol or length read logs no item text, only the summary.
    EXPECT_EQ(QueryProtocol(), (Texts{"Query Supported Protocol Parameter Failed !"}));
    EXPECT_TRUE(form->CheckBox24->Checked());
    EXPECT_EQ(form->ComboBox27->ItemIndex(), 2);

    // Both writes are made whatever the answers, and again only the summary failure is logged.
    AnswerWrite();
    FailWrite();
    EXPECT_EQ(SetupProtocol(), (Texts{"Setup Supported Protocol Parameter Failed !"}));
    EXPECT_EQ(Writes(), (Calls{{98, 1, {0x02}}, {66, 1, {6}}})) << "the length runs after a failed protocol item";
}

}  // namespace
