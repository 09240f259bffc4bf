// The Frequency page and the two frequency steps of Connect, on the recording fake.
#include "ConfiguratorFixture.h"

#include <QContextMenuEvent>
#include <QSlider>

namespace {

using Texts = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// The reads of a frequency reload in order, as the fake should answer them; an empty answer fails.
struct Plan {
    // Default answers, in the order the reload reads them. The start bytes 0x17, 0x70 are 6000
    // big-endian, and the start edit shows 86000 plus that (92000). An interval of 20 with 20
    // points gives channels 0.2 MHz apart from 920 MHz. A hop interval of 30 puts the track bar at
    // 30, and a fixed channel of 0 means hopping.
    Bytes start{0x17, 0x70}, interval{20}, points{20}, hopInterval{30}, fixed{0};
    // Seven bytes hold one bit per channel, with the lowest bit of the first byte as channel 1.
    // 0xFF, 0xFF, 0x0F sets the first 20 bits, so all 20 default channels are hopped over.
    Bytes hopSet{0xFF, 0xFF, 0x0F, 0, 0, 0, 0};
};

class FrequencyPageTest : public ConfiguratorFixture {
protected:
    using Calls = std::vector<ParaCall>;

    // An empty byte vector scripts a failed read instead of an answer, so a test fails one item by
    // clearing its field.
    static void Answer(const Bytes &bytes) { bytes.empty() ? FailRead() : AnswerRead(bytes); }
    // Scripts the reads of one reload; the hop set only when the fixed channel read gives 0.
    static void AnswerReload(const Plan &p) {
        // The order must match the reload's reads at addresses 80, 82, 83, 161 and 160, since the
        // fake hands out scripted answers in sequence.
        for (const Bytes *b : {&p.start, &p.interval, &p.points, &p.hopInterval, &p.fixed}) Answer(*b);
        // A fixed channel other than 0 stops the reload before the hop set read at 162. An empty,
        // failing fixed answer also skips it, matching the read lists in the tests below.
        if (p.fixed == Bytes{0}) Answer(p.hopSet);
    }
    // Connect on a reader holding the plan; then the calls so far are forgotten.
    void ConnectTo(const Plan &p = {}) {
        // The reload's answers are queued before connecting, because Connect runs that reload
        // straight away.
        AnswerReload(p);
        ConnectLinked();
    }
    // Shows the Frequency page first, then clears the recorded calls and marks the log, so only
    // the press's own reads, writes and messages are seen afterwards.
    Texts Press(TBitBtn *button) {
        ShowPage(TForm1::TabRfParameter, TForm1::PageFrequency);
        fake::ClearCalls();
        const int mark = Mark();
        button->Click();
        return MessagesSince(mark);
    }
    // BitBtn4 runs the page's setup and BitBtn3 its query, as the expected messages below show.
    Texts SetupPara() { return Press(form->BitBtn4); }
    Texts QueryPara() { return Press(form->BitBtn3); }

    // Numbers the checked entries from 1, as the hop set bits count them, so {1, 9} means the
    // first and ninth boxes.
    std::vector<int> CheckedEntries() {
        std::vector<int> on;
        for (int i = 0; i < form->CheckListBox1->Count(); ++i)
            if (form->CheckListBox1->Checked(i)) on.push_back(i + 1);
        return on;
    }
    // Keeps only the parameter addresses, in call order, for comparing read sequences.
    static std::vector<uint32_t> Addresses(const Calls &calls) {
        std::vector<uint32_t> a;
        for (const auto &c : calls) a.push_back(c.address);
        return a;
    }
};

// The start list has 50 fixed channels 0.5 MHz apart, from 902.5 to 927.0 MHz, written in a
// different format from the rebuilt lists ("1----920 MHz").
TEST_F(FrequencyPageTest, StartState) {
    TForm1 &f = *form;
    EXPECT_EQ(f.CheckBox1->Caption(), "Must Setting");
    EXPECT_FALSE(f.CheckBox1->Checked());
    // The three plan edits start with "92000", "20" and "20", and stay disabled until "Must
    // Setting" is checked.
    const std::vector<std::pair<TEdit *, QString>> edits{{f.Edit75, "92000"}, {f.Edit76, "20"}, {f.Edit77, "20"}};
    for (const auto &[edit, text] : edits) {
        EXPECT_EQ(edit->Text(), text);
        EXPECT_FALSE(edit->isEnabled());
    }
    EXPECT_FALSE(f.RadioButton11->Checked());
    EXPECT_FALSE(f.RadioButton12->Checked());
    EXPECT_FALSE(f.ComboBox13->isEnabled());
    EXPECT_EQ(f.ComboBox13->ItemIndex(), -1);
    ASSERT_EQ(f.ComboBox13->Items()->Count(), 50);
    EXPECT_EQ(f.ComboBox13->Items()->Strings(0), "1----902.5MHz");
    EXPECT_EQ(f.ComboBox13->Items()->Strings(9), "10---907.0MHz");
    EXPECT_EQ(f.ComboBox13->Items()->Strings(49), "50---927.0MHz");
    EXPECT_TRUE(f.CheckListBox1->isEnabled());
    EXPECT_EQ(f.CheckListBox1->Columns(), 4);
    ASSERT_EQ(f.CheckListBox1->Count(), 50);
    EXPECT_EQ(f.CheckListBox1->Items()->Strings(0), "Freq 1");
    EXPECT_EQ(f.CheckListBox1->Items()->Strings(49), "Freq 50");
    EXPECT_TRUE(CheckedEntries().empty());
    EXPECT_EQ(f.CheckListBox1->PopupMenu(), f.PopupMenu2);
    EXPECT_EQ(f.SelectAll->Caption(), QString::fromUtf8("全选"));
    EXPECT_EQ(f.UnselectAll->Caption(), QString::fromUtf8("全不选"));
    EXPECT_TRUE(f.SelectAll->Visible());
    // The hop interval track bar is clamped to 5..100, and Edit16 shows ten times its position (30
    // gives "300").
    EXPECT_EQ(f.TrackBar14->Min(), 5);
    EXPECT_EQ(f.TrackBar14->Max(), 100);
    EXPECT_EQ(f.TrackBar14->Position(), 30);
    EXPECT_EQ(f.TrackBar14->pageStep(), 1);
    EXPECT_EQ(f.TrackBar14->tickPosition(), QSlider::NoTicks);
    EXPECT_TRUE(f.TrackBar14->isEnabled());
    EXPECT_EQ(f.Edit16->Text(), "300");
    EXPECT_TRUE(f.Edit16->ReadOnly());
    EXPECT_FALSE(f.Edit16->isEnabled());
}

// Each case disconnects with Button2 and connects with Button1. Connect reloads the whole page,
// then reads 80, 82 and 83 once more as a probe, so a fixed-channel plan makes one read fewer.
TEST_F(FrequencyPageTest, ConnectReloadsThePageThenReadsThePlanAgain) {
    struct Case {
        const char *name;
        Plan plan;
        std::vector<uint32_t> reads;
    };
    Plan fixed;
    fixed.fixed = {4};
    const std::vector<Case> cases{
        {"hopping", Plan{}, {80, 82, 83, 161, 160, 162, 80, 82, 83}},
        {"fixed channel", fixed, {80, 82, 83, 161, 160, 80, 82, 83}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form->Button2->Click();
        fake::ClearCalls();
        AnswerReload(c.plan);
        const int mark = Mark();
        form->Button1->Click();
        EXPECT_EQ(Addresses(Reads()), c.reads);
        const auto calls = fake::Calls();
        ASSERT_GE(calls.size(), 2u);
        // Counting back from the end by the number of reads plus one lands on the call just before
        // the first read: the version query must come before the reload.
        EXPECT_EQ(calls[calls.size() - c.reads.size() - 1].fn, "GetSdkVersion") << "after the two version lines";
        const Texts logged = MessagesSince(mark);
        // Only the three connect lines reach the log; neither the reload nor a successful probe
        // writes any.
        ASSERT_EQ(logged.size(), 3u) << "no line of the reload or the probe";
        EXPECT_EQ(form->ComboBox13->Items()->Count(), 20);
    }
    // After the loop the last case, fixed channel 4, is what the page shows: "Fixed" checked and
    // index 3 selected.
    EXPECT_TRUE(form->RadioButton11->Checked());
    EXPECT_EQ(form->ComboBox13->ItemIndex(), 3);
}

TEST_F(FrequencyPageTest, ConnectLogsEachFailedProbeAndAFailedConnectReadsNothing) {
    Plan quiet;
    quiet.points = {};   // the reload fails silently
    // The reload's answers go first, then the probe's three reads: start fails, interval answers
    // 20, points fails.
    AnswerReload(quiet);
    FailRead();
    AnswerRead({20});
    FailRead();
    const int mark = Mark();
    form->Button1->Click();
    const Texts logged = MessagesSince(mark);
    // Three connect lines plus one for each of the two failed probe reads; the answered interval
    // logs nothing.
    ASSERT_EQ(logged.size(), 5u);
    EXPECT_EQ(logged[3], "Query Start Frequency Parameter Failed !");
    EXPECT_EQ(logged[4], "Query Frequency Points Parameter Failed !");
    EXPECT_EQ(form->ComboBox13->Items()->Count(), 50) << "the points read failed: the lists stay";

    form->Button2->Click();
    fake::ClearCalls();
    // A status of 1 from OpenReader makes the connect fail, and then no parameter is read.
    fake::PushStatus("OpenReader", 1);
    form->Button1->Click();
    EXPECT_TRUE(Reads().empty());
}

TEST_F(FrequencyPageTest, ConversionErrorInTheReloadEndsConnect) {
    form->Edit76->SetText("");
    Plan p;
    p.interval = {};   // the edit keeps its empty text, and the rebuild cannot convert it
    AnswerReload(p);
    const int mark = Mark();
    form->Button1->Click();
    EXPECT_EQ(errors, (Texts{"'' is not a valid integer value"}));
    // The lists are rebuilt right after the points read at 83. The conversion error stops there,
    // so neither the remaining reads nor the probe run.
    EXPECT_EQ(Addresses(Reads()), (std::vector<uint32_t>{80, 82, 83})) << "neither the rest nor the probe";
    EXPECT_EQ(MessagesSince(mark).size(), 3u);
    EXPECT_EQ(form->CheckListBox1->Count(), 1) << "the lists stay partly built";
    EXPECT_EQ(form->ComboBox13->Items()->Count(), 0);
    EXPECT_TRUE(form->Button2->isEnabled()) << "the link stays open";
}

TEST_F(FrequencyPageTest, SetupWritesInOrderThenReloads) {
    struct Case {
        const char *name;
        bool must;
        int radio;                 // 0 none, 11 fixed, 12 hopping
        int fixedIndex;            // ComboBox13 after the radio
        std::vector<int> checked;  // entries (from 1) checked in the list
        Calls writes;
    };
    // Writes keep one order. The plan (80 with two bytes, 82, 83) comes only with "Must Setting".
    // Then the hop interval at 161, and the hop set at 162 only when "Hopping" is checked. Last
    // comes the fixed channel at 160, written as the combo index plus 1, or 0 with neither radio,
    // with hopping, or with no channel selected.
    const std::vector<Case> cases{
        {"neither radio", false, 0, -1, {}, {{161, 1, {30}}, {160, 1, {0}}}},
        {"hopping over 1 and 9", false, 12, 0, {1, 9}, {{161, 1, {30}}, {162, 7, {1, 1, 0, 0, 0, 0, 0}}, {160, 1, {0}}}},
        {"fixed channel 5 with the plan", true, 11, 4, {3},
         {{80, 2, {0x17, 0x70}}, {82, 1, {20}}, {83, 1, {20}}, {161, 1, {30}}, {160, 1, {5}}}},
        {"fixed with no channel", false, 11, -1, {}, {{161, 1, {30}}, {160, 1, {0}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh connection to a fixed-channel plan, then clears "Fixed" so
        // that only the case's own radio ends up checked.
        form->Button2->Click();
        Plan fixed;
        fixed.fixed = {1};
        ConnectTo(fixed);   // a fixed channel: nothing checked, neither radio touched later
        form->RadioButton11->SetChecked(false);
        form->CheckBox1->SetChecked(c.must);
        if (c.radio == 11) form->RadioButton11->SetChecked(true);
        if (c.radio == 12) form->RadioButton12->SetChecked(true);
        form->ComboBox13->SetItemIndex(c.fixedIndex);
        for (int n : c.checked) form->CheckListBox1->SetChecked(n - 1, true);
        // One answer per expected write, then the answers for the silent reload that follows every
        // setup.
        for (size_t i = 0; i < c.writes.size(); ++i) AnswerWrite();
        AnswerReload(Plan{});
        EXPECT_EQ(SetupPara(), (Texts{"Setup Frequency Parameter Successfully !"}));
        EXPECT_EQ(Writes(), c.writes);
        // The silent reload reads the hop set because the default plan's fixed channel is 0.
        EXPECT_EQ(Addresses(Reads()), (std::vector<uint32_t>{80, 82, 83, 161, 160, 162})) << "the silent reload";
        EXPECT_EQ(CheckedEntries().size(), 20u) << "the page shows the reader's set";
    }
}

TEST_F(FrequencyPageTest, SetupFailuresAndAConversionError) {
    ConnectTo();
    FailWrite();   // 161
    FailWrite();   // 162
    AnswerWrite();
    AnswerReload(Plan{});
    // A failed 161 write logs its own text and fails the setup even though the 160 write
    // succeeded.
    EXPECT_EQ(SetupPara(), (Texts{"Setup Freq-Hopping Parameter Failed !", "Setup Frequency Parameter Failed !"}));
    AnswerWrite();
    FailWrite();   // 162: no text of its own
    AnswerWrite();
    AnswerReload(Plan{});
    // A failed hop set write has no text of its own but still fails the whole setup.
    EXPECT_EQ(SetupPara(), (Texts{"Setup Frequency Parameter Failed !"}));

    form->CheckBox1->SetChecked(true);
    form->Edit77->SetText("");
    // With "Must Setting" checked and the points edit empty, 80 and 82 are written, then
    // converting Edit77 raises the error before 83. No message, no further write and no reload
    // follow.
    EXPECT_TRUE(SetupPara().empty());
    EXPECT_EQ(Writes(), (Calls{{80, 2, {0x17, 0x70}}, {82, 1, {20}}}));
    EXPECT_TRUE(Reads().empty()) << "no reload after the error";
    EXPECT_EQ(errors, (Texts{"'' is not a valid integer value"}));
}

TEST_F(FrequencyPageTest, QueryReadsThePlanAndTheChannelChoice) {
    ConnectTo();
    struct Case {
        const char *name;
        Plan plan;
        std::vector<uint32_t> reads;
        Texts logged;
        bool hopping, comboEnabled;
        int fixedIndex;
        std::vector<int> checked;
        int position;
    };
    // Fixed channel 3 selects combo index 2 and skips the hop set, and its hop interval of 0
    // clamps the track bar to 5. The hopping bits 0x01, 0x01 mark channels 1 and 9, and an
    // interval of 200 clamps to 100. Channel 21 lies past the 20-entry list, so nothing is
    // selected.
    Plan fixed;
    fixed.fixed = {3};
    fixed.hopInterval = {0};
    Plan hopping;
    hopping.hopSet = {0x01, 0x01, 0, 0, 0, 0, 0};
    hopping.hopInterval = {200};
    Plan tooFar;
    tooFar.fixed = {21};
    Plan noInterval;
    noInterval.hopInterval = {};
    Plan noFixed;
    noFixed.fixed = {};
    const std::vector<Case> cases{
        {"fixed channel 3: the hop set is not read", fixed, {80, 82, 83, 161, 160},
         {"Query Frequency Parameter Successfully !"}, false, true, 2, {}, 5},
        {"hopping over 1 and 9", hopping, {80, 82, 83, 161, 160, 162},
         {"Query Frequency Parameter Successfully !"}, true, false, 0, {1, 9}, 100},
        {"a fixed channel past the list", tooFar, {80, 82, 83, 161, 160},
         {"Query Frequency Parameter Successfully !"}, false, true, -1, {}, 30},
        {"hop interval fails", noInterval, {80, 82, 83, 161, 160, 162},
         {"Query Freq-Hopping Interval Parameter Failed ! !", "Query Frequency Parameter Failed !"}, true, false, 0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 30},
        // Neither radio is set: the controls stay as "Fixed" left them before the query.
        {"fixed channel fails: the reading ends", noFixed, {80, 82, 83, 161, 160},
         {"Query Frequency Parameter Failed !"}, false, true, -1, {}, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // "Fixed" by a click, then no radio checked: the click rule's state, neither mode chosen.
        form->RadioButton11->SetChecked(true);
        form->RadioButton11->SetChecked(false);
        // Resets the track bar so that a failed or skipped hop interval read leaves 30 in view.
        form->TrackBar14->SetPosition(30);
        AnswerReload(c.plan);
        EXPECT_EQ(QueryPara(), c.logged);
        EXPECT_EQ(Addresses(Reads()), c.reads);
        EXPECT_EQ(form->RadioButton12->Checked(), c.hopping);
        EXPECT_EQ(form->CheckListBox1->isEnabled(), c.hopping) << "the radio's click rule ran";
        EXPECT_EQ(form->ComboBox13->isEnabled(), c.comboEnabled);
        // A combo rebuilt from the read plan has no selection (-1) until a valid fixed channel (3
        // gives index 2) or the Hopping click rule (index 0) picks one.
        EXPECT_EQ(form->ComboBox13->ItemIndex(), c.fixedIndex);
        EXPECT_EQ(CheckedEntries(), c.checked);
        EXPECT_EQ(form->TrackBar14->Position(), c.position);
        // Edit16 follows the track bar at ten times its position, clamped positions included (5
        // gives "50").
        EXPECT_EQ(form->Edit16->Text(), QString::number(c.position * 10));
    }
}

// A fixed channel of 0 read while "Hopping" is checked already runs the radio's click rule all
// the same: the fixed-channel list goes back to its first entry, whether it was rebuilt or kept.
TEST_F(FrequencyPageTest, HoppingReadWhileCheckedStillRunsItsClickRule) {
    ConnectTo();   // hopping
    ASSERT_TRUE(form->RadioButton12->Checked());
    Plan kept;
    kept.points = {};
    for (const Plan &p : {Plan{}, kept}) {
        SCOPED_TRACE(p.points.empty() ? "lists kept" : "lists rebuilt");
        // Index 7 is set before each query so that a reset to 0 shows.
        form->ComboBox13->SetItemIndex(7);
        AnswerReload(p);
        QueryPara();
        EXPECT_TRUE(form->RadioButton12->Checked());
        EXPECT_FALSE(form->ComboBox13->isEnabled());
        EXPECT_EQ(form->ComboBox13->ItemIndex(), 0);
    }
}

// A right click on the hop set list pops its menu up.
TEST_F(FrequencyPageTest, RightClickOnTheListPopsItsMenu) {
    TForm1 &f = *form;
    ShowPage(TForm1::TabRfParameter, TForm1::PageFrequency);
    // The context menu event goes to the list's viewport, the widget under the mouse, at its
    // centre.
    QWidget *area = f.CheckListBox1->viewport();
    ASSERT_TRUE(area->isVisible());
    int shown = 0;
    // Counting aboutToShow checks that one event opens the menu exactly once.
    QObject::connect(f.PopupMenu2, &QMenu::aboutToShow, f.PopupMenu2, [&shown] { ++shown; });
    const QPoint at = area->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, area->mapToGlobal(at));
    QApplication::sendEvent(area, &event);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(f.PopupMenu2->isVisible());
    // Closes the menu so it does not stay open after the test.
    f.PopupMenu2->close();
}

TEST_F(FrequencyPageTest, FailedPointsReadKeepsTheListsAndTheirMarks) {
    ConnectTo();   // 20 channels, all hopped over
    form->CheckListBox1->SetChecked(0, false);
    Plan p;
    // A start of 0x00, 0x00 puts 86000 into the edit, even though the failed points read keeps the
    // lists from being rebuilt.
    p.start = {0x00, 0x00};
    p.points = {};
    p.hopSet = {0x02, 0, 0, 0, 0, 0, 0};
    AnswerReload(p);
    EXPECT_EQ(QueryPara(), (Texts{"Query Frequency Parameter Failed !"}));
    EXPECT_EQ(Addresses(Reads()), (std::vector<uint32_t>{80, 82, 83, 161, 160, 162}));
    EXPECT_EQ(form->Edit75->Text(), "86000");
    ASSERT_EQ(form->ComboBox13->Items()->Count(), 20);
    EXPECT_EQ(form->ComboBox13->Items()->Strings(0), "1----920 MHz") << "not rebuilt from the new start";
    EXPECT_EQ(CheckedEntries(), (std::vector<int>{2})) << "the read set applies to the kept list";
}

TEST_F(FrequencyPageTest, TheHopSetHoldsFiftySixChannelsOfAPlanOf255) {
    Plan p;
    p.points = {255};
    // All 56 bits are set: with 255 channels only the first 56 can be hopped over, and the rest of
    // the list is disabled.
    p.hopSet = Bytes(7, 0xFF);
    ConnectTo(p);
    TCheckListBox *list = form->CheckListBox1;
    ASSERT_EQ(list->Count(), 255);
    ASSERT_EQ(form->ComboBox13->Items()->Count(), 255);
    EXPECT_EQ(list->Items()->Strings(254), "Freq 255");
    // Entry 255 is 920 MHz plus 254 steps of 0.2 MHz, which is 970.8.
    EXPECT_EQ(form->ComboBox13->Items()->Strings(254), "255----970.8 MHz");
    EXPECT_EQ(CheckedEntries().size(), 56u);
    EXPECT_TRUE(list->Checked(55));
    EXPECT_TRUE(list->ItemEnabled(55));
    EXPECT_FALSE(list->ItemEnabled(56)) << "entries past the set cannot be checked";
    EXPECT_FALSE(list->ItemEnabled(254));

    form->SelectAll->Click();
    EXPECT_FALSE(list->Checked(56));
    list->SetChecked(200, true);   // even a mark put there by other means has no bit
    // Three answers, for 161, 162 and 160 in that order, so the hop set is the second write.
    AnswerWrite();
    AnswerWrite();
    AnswerWrite();
    AnswerReload(p);
    SetupPara();
    // Only 56 bits exist, so entry 201's mark is dropped and the written bytes match what was
    // read.
    EXPECT_EQ(Writes().at(1), (ParaCall{162, 7, Bytes(7, 0xFF)}));

    // Any of the 255 can still be the fixed channel.
    form->RadioButton11->SetChecked(true);
    // Index 199 is written as 200: the fixed channel is not limited to the 56 hop set channels.
    form->ComboBox13->SetItemIndex(199);
    SetupPara();
    EXPECT_EQ(Writes().back(), (ParaCall{160, 1, {200}}));
}

TEST_F(FrequencyPageTest, NoPointsEmptyBothLists) {
    Plan p;
    // Zero points empties both lists, so the seven 0xFF hop set bytes have no entries to mark.
    p.points = {0};
    p.hopSet = Bytes(7, 0xFF);
    ConnectTo(p);
    EXPECT_EQ(form->CheckListBox1->Count(), 0);
    EXPECT_EQ(form->ComboBox13->Items()->Count(), 0);
    EXPECT_EQ(form->ComboBox13->ItemIndex(), -1);
    SetupPara();
    // With no entries checked, the hop set is written as seven zero bytes.
    EXPECT_EQ(Writes().at(1), (ParaCall{162, 7, Bytes(7, 0)}));
}

TEST_F(FrequencyPageTest, ChannelTextsFollowTheEditsAtEachEntry) {
    struct Case {
        Plan plan;
        std::vector<std::pair<int, std::string>> entries;   // entry from 1, its text
    };
    Plan three;
    three.points = {3};
    Plan wide;
    wide.start = {0x27, 0x10};   // 96000
    wide.interval = {255};
    Plan low;
    low.start = {0xFF, 0xFF};    // 151535, shown as it comes
    low.interval = {1};
    // Entry n reads start/100 MHz plus (n-1) times interval/100, always after four dashes. For
    // wide, entry 20 is 960 + 19 × 2.55 = 1008.45. For low, entry 11 is 1515.35 + 10 × 0.01 =
    // 1515.45.
    const std::vector<Case> cases{
        {three, {{1, "1----920 MHz"}, {2, "2----920.2 MHz"}, {3, "3----920.4 MHz"}}},
        {Plan{}, {{10, "10----921.8 MHz"}, {20, "20----923.8 MHz"}}},
        {wide, {{1, "1----960 MHz"}, {2, "2----962.55 MHz"}, {20, "20----1008.45 MHz"}}},
        {low, {{1, "1----1515.35 MHz"}, {11, "11----1515.45 MHz"}}},
    };
    // One connection, then each case reloads through a query, so the lists are rebuilt each time
    // from the newly read plan.
    ConnectTo();
    for (const auto &c : cases) {
        AnswerReload(c.plan);
        QueryPara();
        for (const auto &[n, text] : c.entries) {
            EXPECT_EQ(form->ComboBox13->Items()->Strings(n - 1).toStdString(), text);
            EXPECT_EQ(form->CheckListBox1->Items()->Strings(n - 1).toStdString(), "Freq " + std::to_string(n));
        }
    }
}

TEST_F(FrequencyPageTest, ControlRules) {
    TForm1 &f = *form;
    ShowPage(TForm1::TabRfParameter, TForm1::PageFrequency);
    // The window must be active for QTest's mouse clicks to reach the controls.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Clicking "Must Setting" enables the three plan edits.
    QTest::mouseClick(f.CheckBox1, Qt::LeftButton);
    for (TEdit *e : {f.Edit75, f.Edit76, f.Edit77}) EXPECT_TRUE(e->isEnabled());

    // The plan edits take digits only.
    f.Edit76->SetFocus();
    f.Edit76->SetText("");
    Type(f.Edit76, "2x5");
    EXPECT_EQ(f.Edit76->Text(), "25");

    struct ExitCase {
        const char *typed, *kept;
    };
    // Leaving Edit75 keeps any value from 86000 to 96000 inclusive and resets anything outside
    // that range to 92000.
    for (const auto &c : std::vector<ExitCase>{{"86000", "86000"}, {"96000", "96000"}, {"85999", "92000"},
                                               {"96001", "92000"}, {"0", "92000"}}) {
        f.Edit75->SetFocus();
        f.Edit75->SetText(c.typed);
        f.Edit76->SetFocus();   // leaves Edit75
        EXPECT_EQ(f.Edit75->Text(), c.kept) << c.typed;
    }
    f.Edit75->SetFocus();
    // An empty text cannot be converted: leaving the edit reports the error and keeps the empty
    // text.
    f.Edit75->SetText("");
    f.Edit76->SetFocus();
    EXPECT_EQ(errors, (Texts{"'' is not a valid integer value"}));
    EXPECT_EQ(f.Edit75->Text(), "");

    // Fixed, then Hopping, then Fixed again: the combo always goes back to its first entry.
    QTest::mouseClick(f.RadioButton11, Qt::LeftButton);
    EXPECT_TRUE(f.ComboBox13->isEnabled());
    EXPECT_EQ(f.ComboBox13->ItemIndex(), 0);
    // In fixed mode the hop controls are disabled and both menu items are hidden.
    for (QWidget *w : std::initializer_list<QWidget *>{f.CheckListBox1, f.TrackBar14, f.Edit16}) EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(f.SelectAll->Visible());
    EXPECT_FALSE(f.UnselectAll->Visible());
    f.ComboBox13->SetItemIndex(7);
    QTest::mouseClick(f.RadioButton12, Qt::LeftButton);
    EXPECT_FALSE(f.ComboBox13->isEnabled());
    EXPECT_EQ(f.ComboBox13->ItemIndex(), 0);
    for (QWidget *w : std::initializer_list<QWidget *>{f.CheckListBox1, f.TrackBar14, f.Edit16}) EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(f.SelectAll->Visible());
    f.ComboBox13->SetItemIndex(7);
    QTest::mouseClick(f.RadioButton11, Qt::LeftButton);
    EXPECT_EQ(f.ComboBox13->ItemIndex(), 0);

    // Position 77 shows 770; position 1 is clamped to the minimum of 5, which shows as 50.
    f.TrackBar14->SetPosition(77);
    EXPECT_EQ(f.Edit16->Text(), "770");
    f.TrackBar14->SetPosition(1);
    EXPECT_EQ(f.TrackBar14->Position(), 5);
    EXPECT_EQ(f.Edit16->Text(), "50");

    f.SelectAll->Click();
    EXPECT_EQ(CheckedEntries().size(), 50u);
    f.UnselectAll->Click();
    EXPECT_TRUE(CheckedEntries().empty());
    // None of these control rules touch the reader.
    EXPECT_TRUE(fake::CallsOf("GetParameter").empty() && fake::CallsOf("SetParameter").empty());
}

}  // namespace
