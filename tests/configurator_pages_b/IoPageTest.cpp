// The I/O parameter tab on the recording fake.
#include "ConfiguratorFixture.h"

#include <array>

namespace {

using Texts = std::vector<std::string>;

class IoPageTest : public ConfiguratorFixture {
protected:
    using Calls = std::vector<ParaCall>;

    // Every test starts connected with the I/O tab shown, so a press sees only the tab's own calls
    // and messages.
    void SetUp() override {
        ConfiguratorFixture::SetUp();
        ConnectLinked();
        ShowPage(TForm1::TabIoParameter);
    }
    // Clears the calls and marks the log before the click, returning only the messages this press
    // produced.
    Texts Press(TBitBtn *button) {
        fake::ClearCalls();
        const int mark = Mark();
        button->Click();
        return MessagesSince(mark);
    }
    // BitBtn4 runs the tab's setup and BitBtn3 its query, as the expected messages show.
    Texts SetupPara() { return Press(form->BitBtn4); }
    Texts QueryPara() { return Press(form->BitBtn3); }

    // The controls the mismatch check enables, in the rule's order.
    std::vector<QWidget *> IdGroup() {
        // These controls are enabled only while "ID Dismatch Enable" is checked, as the exclusion
        // test below shows.
        TForm1 &f = *form;
        return {f.Label130, f.Edit86, f.Label131, f.CheckBox53, f.CheckBox54, f.CheckBox60, f.CheckBox61,
                f.RadioButton14, f.RadioButton15};
    }
    // True only when every control in the group has the given enabled state.
    bool IdGroupEnabled(bool on) {
        for (QWidget *w : IdGroup())
            if (w->isEnabled() != on) return false;
        return true;
    }
    // The ID group's four relay boxes, separate controls from the auto-on boxes with the same
    // captions.
    std::array<TCheckBox *, 4> IdRelays() { return {form->CheckBox53, form->CheckBox54, form->CheckBox60, form->CheckBox61}; }
    // Answers every read of the query with the same byte unless given.
    static void AnswerQuery(std::vector<uint8_t> bytes) {
        // Answers one read per byte, in the query's read order: buzzer, auto-on mask, auto-off
        // mask, four delays, check time, ID match.
        for (uint8_t b : bytes) AnswerRead({b});
    }
};

TEST_F(IoPageTest, StartState) {
    TForm1 &f = *form;
    const std::vector<std::pair<TCheckBox *, const char *>> boxes{
        {f.CheckBox39, "Beep"},
        {f.CheckBox49, "Relay 1 Auto On"}, {f.CheckBox48, "Relay 1 Auto Delay Off"},
        {f.CheckBox51, "Relay 2 Auto On"}, {f.CheckBox50, "Relay 2 Auto Delay Off"},
        {f.CheckBox52, "Relay 3 Auto On"}, {f.CheckBox57, "Relay 3 Auto Delay Off"},
        {f.CheckBox58, "Relay 4 Auto On"}, {f.CheckBox59, "Relay 4 Auto Delay Off"},
        {f.CheckBox55, "ID Match Enable"}, {f.CheckBox56, "ID Dismatch Enable"},
        {f.CheckBox53, "Relay 1 Auto On"}, {f.CheckBox54, "Relay 2 Auto On"},
        {f.CheckBox60, "Relay 3 Auto On"}, {f.CheckBox61, "Relay 4 Auto On"},
    };
    for (const auto &[box, caption] : boxes) {
        EXPECT_EQ(box->Caption(), caption) << box->objectName().toStdString();
        EXPECT_FALSE(box->Checked()) << caption;
    }
    EXPECT_NE(f.CheckBox53, f.CheckBox49) << "the group's relay boxes are controls of their own";
    // The delay edits for relays 1 to 4 start at "20", hold at most three characters, and stay
    // disabled until their delay-off box is checked.
    for (TEdit *delay : {f.Edit82, f.Edit83, f.Edit81, f.Edit84}) {
        EXPECT_EQ(delay->Text(), "20");
        EXPECT_EQ(delay->MaxLength(), 3);
        EXPECT_FALSE(delay->isEnabled());
    }
    for (TLabel *label : {f.Label123, f.Label125, f.Label124, f.Label126, f.Label121, f.Label122, f.Label127, f.Label128})
        EXPECT_FALSE(label->isEnabled());
    EXPECT_EQ(f.Edit86->Text(), "10");
    EXPECT_EQ(f.Edit86->MaxLength(), 0);
    EXPECT_EQ(f.Label131->Caption(), QString::fromUtf8("秒"));
    // RadioButton14 is the "Continue" mode and starts checked; RadioButton15 is "Once".
    EXPECT_TRUE(f.RadioButton14->Checked());
    EXPECT_FALSE(f.RadioButton15->Checked());
    EXPECT_TRUE(IdGroupEnabled(false));
    EXPECT_TRUE(f.CheckBox55->isEnabled());
    EXPECT_TRUE(f.CheckBox56->isEnabled());
}

TEST_F(IoPageTest, SetupWritesEveryItemInOrder) {
    TForm1 &f = *form;
    f.CheckBox39->SetChecked(true);
    f.CheckBox49->SetChecked(true);
    f.CheckBox58->SetChecked(true);
    f.CheckBox50->SetChecked(true);
    f.Edit82->SetText("7");     // written although its edit is disabled
    f.Edit83->SetText("255");
    f.Edit81->SetText("0");
    f.Edit84->SetText("99");
    f.Edit86->SetText("30");
    // The writes go buzzer 101; auto-on mask 188, with bit n-1 for relay n (relays 1 and 4 give
    // 0x09); auto-off mask 189 (relay 2 gives 0x02). Then the delays 155, 156, 190, 191 from
    // Edit82, Edit83, Edit81, Edit84, then the ID match 187 (0 with neither box), then the check
    // time 186 from Edit86.
    EXPECT_EQ(SetupPara(), (Texts{"Setup I/O Parameter Successfully !"}));
    EXPECT_EQ(Writes(), (Calls{{101, 1, {1}}, {188, 1, {0x09}}, {189, 1, {0x02}}, {155, 1, {7}}, {156, 1, {255}},
                               {190, 1, {0}}, {191, 1, {99}}, {187, 1, {0}}, {186, 1, {30}}}));
}

TEST_F(IoPageTest, IdMatchByteTakesOnlyItsThreeShapes) {
    TForm1 &f = *form;
    struct Case {
        const char *name;
        bool match, mismatch, once;
        std::array<bool, 4> relays;
        uint8_t written;
    };
    // Match alone always gives 0x01. Mismatch sets 0x02, plus 0x04 for Continue or 0x08 for Once,
    // plus 0x10 to 0x80 for relays 1 to 4. Once with relays 1 and 4 is 0x02 + 0x08 + 0x10 + 0x80 =
    // 0x9A; neither box gives 0.
    const std::vector<Case> cases{
        {"match alone", true, false, false, {true, true, false, false}, 0x01},
        {"match alone ignores the mode", true, false, true, {}, 0x01},
        {"mismatch, once, relays 1 and 4", false, true, true, {true, false, false, true}, 0x9A},
        {"mismatch, continue, no relay", false, true, false, {}, 0x06},
        {"mismatch, continue, every relay", false, true, false, {true, true, true, true}, 0xF6},
        {"neither", false, false, true, {true, true, true, true}, 0x00},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Relays and mode are set with both boxes clear, and the case's boxes are checked last.
        f.CheckBox55->SetChecked(false);
        f.CheckBox56->SetChecked(false);
        for (int i = 0; i < 4; ++i) IdRelays()[i]->SetChecked(c.relays[i]);
        (c.once ? f.RadioButton15 : f.RadioButton14)->SetChecked(true);
        f.CheckBox55->SetChecked(c.match);
        f.CheckBox56->SetChecked(c.mismatch);
        SetupPara();
        // The ID match byte is the eighth write, at index 7.
        EXPECT_EQ(Writes().at(7), (ParaCall{187, 1, {c.written}}));
    }
}

TEST_F(IoPageTest, BuzzerFailureOnlyLogsInBothDirections) {
    FailWrite();
    // A failed buzzer write logs its text, yet the tab still reports success and all nine writes
    // are made.
    EXPECT_EQ(SetupPara(), (Texts{"Setup Buzzer Parameter Failed !", "Setup I/O Parameter Successfully !"}));
    EXPECT_EQ(Writes().size(), 9u);

    form->CheckBox39->SetChecked(true);
    FailRead();
    EXPECT_EQ(QueryPara(), (Texts{"Query Buzzer Parameter Failed !", "Query I/O Parameter Successfully !"}));
    EXPECT_TRUE(form->CheckBox39->Checked()) << "a failed read leaves the box";
}

TEST_F(IoPageTest, EveryOtherFailureLogsItsTextAndFailsTheTab) {
    // Each of the nine writes fails and logs its own text before the tab's failure line.
    for (int i = 0; i < 9; ++i) FailWrite();
    EXPECT_EQ(SetupPara(), (Texts{"Setup Buzzer Parameter Failed !", "Setup Relay Auto On Parameter Failed ! ",
                                  "Setup Relay Auto Off Parameter Failed ! ", "Setup Relay 1 Delay Time Parameter Failed !",
                                  "Setup Relay 2 Delay Time Parameter Failed !", "Setup Relay 3 Delay Time Parameter Failed !",
                                  "Setup Relay 4 Delay Time Parameter Failed !", "Setup ID Match Parameter Failed !",
                                  "Setup ID Match Check Time Parameter Failed !", "Setup I/O Parameter Failed !"}));
    // The query reads the check time before the ID match, so their texts come in that order.
    for (int i = 0; i < 9; ++i) FailRead();
    EXPECT_EQ(QueryPara(), (Texts{"Query Buzzer Parameter Failed !", "Query Relay Auoto On Parameter Failed ! ",
                                  "Query Relay Auoto Off Parameter Failed ! ", "Query Relay 1 Delay Time Parameter Failed !",
                                  "Query Relay 2 Delay Time Parameter Failed !", "Query Relay 3 Delay Time Parameter Failed !",
                                  "Query Relay 4 Delay Time Parameter Failed !", "Query ID Match Check Time Parameter Failed !",
                                  "Query ID Match Parameter Failed !", "Query I/O Parameter Failed !"}));
    // Failed reads leave the edits at their start values.
    EXPECT_EQ(form->Edit82->Text(), "20");
    EXPECT_EQ(form->Edit86->Text(), "10");

    // The buzzer read is answered and the auto-on read fails: that one failure fails the tab.
    AnswerRead({0});
    FailRead();
    EXPECT_EQ(QueryPara(), (Texts{"Query Relay Auoto On Parameter Failed ! ", "Query I/O Parameter Failed !"}));
}

TEST_F(IoPageTest, QueryShowsTheRelaysAndRunsTheirRules) {
    TForm1 &f = *form;
    // Buzzer 2, auto-on 0x05 (relays 1 and 3), auto-off 0x0A (relays 2 and 4), delays 11 to 44,
    // check time 55, ID match 0.
    AnswerQuery({2, 0x05, 0x0A, 11, 22, 33, 44, 55, 0x00});
    EXPECT_EQ(QueryPara(), (Texts{"Query I/O Parameter Successfully !"}));
    std::vector<uint32_t> addresses;
    for (const auto &c : Reads()) addresses.push_back(c.address);
    EXPECT_EQ(addresses, (std::vector<uint32_t>{101, 188, 189, 155, 156, 190, 191, 186, 187}));
    EXPECT_FALSE(f.CheckBox39->Checked()) << "a buzzer byte of 2 is not on";
    const std::array<TCheckBox *, 4> on{f.CheckBox49, f.CheckBox51, f.CheckBox52, f.CheckBox58};
    const std::array<TCheckBox *, 4> off{f.CheckBox48, f.CheckBox50, f.CheckBox57, f.CheckBox59};
    const std::array<std::array<QWidget *, 3>, 4> delays{{{f.Label123, f.Edit82, f.Label125},
                                                          {f.Label124, f.Edit83, f.Label126},
                                                          {f.Label121, f.Edit81, f.Label122},
                                                          {f.Label127, f.Edit84, f.Label128}}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(on[i]->Checked(), i % 2 == 0) << i;
        EXPECT_EQ(off[i]->Checked(), i % 2 == 1) << i;
        // A relay's delay edit and labels are enabled exactly when its delay-off box is checked.
        for (QWidget *w : delays[i]) EXPECT_EQ(w->isEnabled(), i % 2 == 1) << w->objectName().toStdString();
    }
    EXPECT_EQ(f.Edit82->Text(), "11");
    EXPECT_EQ(f.Edit81->Text(), "33");
    EXPECT_EQ(f.Edit84->Text(), "44");
    EXPECT_EQ(f.Edit86->Text(), "55");

    // A buzzer byte of 1 checks the box, and an auto-off mask of 0 disables relay 2's delay
    // controls again.
    AnswerQuery({1, 0, 0, 1, 1, 1, 1, 1, 0});
    QueryPara();
    EXPECT_TRUE(f.CheckBox39->Checked());
    for (QWidget *w : delays[1]) EXPECT_FALSE(w->isEnabled());
}

TEST_F(IoPageTest, QueryOfTheIdMatchByteRunsTheRulesInOrder) {
    TForm1 &f = *form;
    struct Case {
        uint8_t value;
        bool match, mismatch, groupEnabled, continueMode;
        std::array<bool, 4> relays;
    };
    // On reading, 0x02 without 0x04 means Once. 0x0C carries the Continue bit, so Continue is
    // checked even with neither box. Relay bits are taken even when the group ends disabled (0x51
    // gives relays 1 and 3).
    const std::vector<Case> cases{
        {0x03, false, true, true, false, {}},    // both checks: the mismatch wins
        {0x02, false, true, true, false, {}},    // no mode bit: "Once"
        {0x01, true, false, false, false, {}},
        {0x96, false, true, true, true, {true, false, false, true}},
        {0x51, true, false, false, false, {true, false, true, false}},   // bits taken while disabled
        {0x0C, false, false, false, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.value));
        // Only the last byte varies; the other answers are valid, so each query succeeds.
        AnswerQuery({0, 0, 0, 20, 20, 20, 20, 10, c.value});
        EXPECT_EQ(QueryPara(), (Texts{"Query I/O Parameter Successfully !"}));
        EXPECT_EQ(f.CheckBox55->Checked(), c.match);
        EXPECT_EQ(f.CheckBox56->Checked(), c.mismatch);
        EXPECT_TRUE(IdGroupEnabled(c.groupEnabled));
        EXPECT_EQ(f.RadioButton14->Checked(), c.continueMode);
        EXPECT_EQ(f.RadioButton15->Checked(), !c.continueMode);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(IdRelays()[i]->Checked(), c.relays[i]) << i;
    }
}

TEST_F(IoPageTest, TheTwoIdBoxesExcludeEachOther) {
    TForm1 &f = *form;
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Checking the mismatch box enables the group, then a relay and "Once" are marked to see
    // whether they survive.
    QTest::mouseClick(f.CheckBox56, Qt::LeftButton);
    EXPECT_TRUE(IdGroupEnabled(true));
    f.CheckBox53->SetChecked(true);
    f.RadioButton15->SetChecked(true);

    // Checking match unchecks mismatch and disables the group without clearing its marks.
    QTest::mouseClick(f.CheckBox55, Qt::LeftButton);
    EXPECT_TRUE(f.CheckBox55->Checked());
    EXPECT_FALSE(f.CheckBox56->Checked());
    EXPECT_TRUE(IdGroupEnabled(false));
    EXPECT_TRUE(f.CheckBox53->Checked()) << "marks stay while disabled";
    EXPECT_TRUE(f.RadioButton15->Checked());

    QTest::mouseClick(f.CheckBox56, Qt::LeftButton);
    EXPECT_FALSE(f.CheckBox55->Checked());
    EXPECT_TRUE(IdGroupEnabled(true));

    QTest::mouseClick(f.CheckBox56, Qt::LeftButton);   // unchecking checks nothing
    EXPECT_FALSE(f.CheckBox55->Checked());
    EXPECT_FALSE(f.CheckBox56->Checked());
    EXPECT_TRUE(IdGroupEnabled(false));
    // Checking and then unchecking match leaves both boxes clear.
    QTest::mouseClick(f.CheckBox55, Qt::LeftButton);
    QTest::mouseClick(f.CheckBox55, Qt::LeftButton);
    EXPECT_FALSE(f.CheckBox55->Checked());
    EXPECT_FALSE(f.CheckBox56->Checked());

    // The delay-off boxes enable their edits; the edits take digits only and at most 255.
    QTest::mouseClick(f.CheckBox57, Qt::LeftButton);
    EXPECT_TRUE(f.Edit81->isEnabled());
    // An empty delay text becomes "255".
    f.Edit81->SetText("");
    EXPECT_EQ(f.Edit81->Text(), "255");
    f.Edit81->SetText("12");
    f.Edit81->SetFocus();
    // The cursor moves to the end so typed characters follow "12".
    f.Edit81->end(false);
    Type(f.Edit81, "x39");
    EXPECT_EQ(f.Edit81->Text(), "123") << "a letter is dropped, a fourth digit does not fit";
    // Edit86 is capped at 255 too, although its MaxLength is 0.
    f.Edit86->SetText("300");
    EXPECT_EQ(f.Edit86->Text(), "255");
    // The control rules write nothing to the reader.
    EXPECT_TRUE(fake::CallsOf("SetParameter").empty());
}

}  // namespace
