// The page routine pattern, the value rules, the Query/Setup dispatch and the two shared input
// rules, on a small page of test items.
#include "ConfiguratorFixture.h"

#include <QClipboard>
#include <QGuiApplication>

#include <functional>

namespace {

using Texts = std::vector<std::string>;

// A page of five items of each kind the real pages have: a check box with a dependent control,
// a byte edit, a two-byte edit without a failure text of its own, a typed-length item whose
// failure only logs, and a drop-down list with an offset.
struct TestPage {
    // host is declared first so it is built before the controls it parents. Destroying the page
    // then destroys all five controls with it.
    QWidget host;
    TCheckBox *Box = new TCheckBox(&host);
    TEdit *Dependent = new TEdit(&host);   // enabled while Box is checked
    TEdit *ByteEdit = new TEdit(&host);
    TEdit *WordEdit = new TEdit(&host);
    TComboBox *List = new TComboBox(&host);
    // Counts OnClick runs, so tests can tell whether setting the box from a read value ran its
    // click rule.
    int clicks = 0;

    // The start values exercise the encodings. "300" as a byte becomes 44 (300 − 256), "4001" as
    // two bytes becomes 0x0F 0xA1, and List index 2 with offset 1 writes 3.
    TestPage() {
        Box->OnClick = [this](TObject *) {
            ++clicks;
            Dependent->SetEnabled(Box->Checked());
        };
        // Dependent starts disabled to match the unchecked Box.
        Dependent->SetEnabled(false);
        ByteEdit->SetText("300");
        WordEdit->SetText("4001");
        List->Items()->Assign({"a", "b", "c", "d"});
        List->SetItemIndex(2);
    }

    // Arguments such as EditByte are evaluated before their Write call, so a text that fails to
    // convert ends the routine before that item is sent. Finish writes one of its two lines,
    // depending on whether an item that counts toward the result failed.
    void Setup(ParaRoutine r) {
        r.Write(ParaBuzzer, Box->Checked() ? 1 : 0, "Setup Box Failed !");
        r.Write(ParaTimerInterval, EditByte(ByteEdit), "Setup Byte Failed !");
        r.Write(ParaFlushTime, EditWord(WordEdit));
        r.Write(ParaIdfValue, ParaBytes{0x12, 0x34, 0x56}, "Setup Typed Failed !", ParaFailure::LogOnly);
        r.Write(ParaWorkMode, IndexByte(List, 1), "Setup List Failed !");
        r.Finish("Setup Test Successfully !", "Setup Test Failed !");
    }

    // Four reads against five writes: the typed-length item is never read back. v[0] - 1 undoes
    // the offset of 1 that Setup adds for List. Each callback runs only for a read that succeeds.
    void Query(ParaRoutine r) {
        r.Read(ParaBuzzer, [&](const ParaBytes &v) { ShowChecked(Box, v[0] == 1); }, "Query Box Failed !");
        r.Read(ParaTimerInterval, [&](const ParaBytes &v) { ShowNumber(ByteEdit, v[0]); }, "Query Byte Failed !");
        r.Read(ParaFlushTime, [&](const ParaBytes &v) { ShowNumber(WordEdit, Word16Value(v)); });
        r.Read(ParaWorkMode, [&](const ParaBytes &v) { ShowIndex(List, v[0] - 1); }, "Query List Failed !");
        r.Finish("Query Test Successfully !", "Query Test Failed !");
    }
};

class ParaRoutineTest : public ConfiguratorFixture {
protected:
    // The link comes first so routines reach the fake library. The page is built after the base
    // SetUp because widgets need the application. It is registered on the I/O tab for any inner
    // page and shown so the two buttons dispatch to it. mark is taken last, so Logged holds only
    // the test's own lines.
    void SetUp() override {
        ConfiguratorFixture::SetUp();
        ConnectLinked();
        page = std::make_unique<TestPage>();   // widgets only once the application exists
        form->AddPage({TForm1::TabIoParameter, PageRoutines::AnyPage, [this] { page->Query(form->Routine()); },
                        [this] { page->Setup(form->Routine()); }});
        ShowPage(TForm1::TabIoParameter);
        mark = Mark();
    }
    Texts Logged() const { return MessagesSince(mark); }

    // The page goes before the base TearDown, so its widgets are destroyed while the application
    // still exists.
    void TearDown() override {
        page.reset();
        ConfiguratorFixture::TearDown();
    }

    std::unique_ptr<TestPage> page;
    int mark = 0;
};

// Records are {code, length, bytes} in Setup's order: 1 for the checked box, 44 from "300", 0x0F
// 0xA1 from "4001", the three typed bytes, then 3 from index 2 plus 1.
TEST_F(ParaRoutineTest, SetupWritesItemsInOrderAndEndsWithOneLine) {
    page->Box->SetChecked(true);
    form->BitBtn4->Click();
    EXPECT_EQ(Writes(), (std::vector<ParaCall>{{101, 1, {1}},
                                               {129, 1, {44}},
                                               {148, 2, {0x0F, 0xA1}},
                                               {180, 3, {0x12, 0x34, 0x56}},
                                               {128, 1, {3}}}));
    // Every write carries the handle of the current link.
    for (const auto &c : fake::CallsOf("SetParameter")) EXPECT_EQ(c.args[0], g_ReaderHandle);
    EXPECT_EQ(Logged(), (Texts{"Setup Test Successfully !"}));
    EXPECT_TRUE(errors.empty());
}

// FailWrite and AnswerWrite queue one answer per item, consumed in write order. All five items are
// written in each case, and each failing item's text appears in order before the overall line.
TEST_F(ParaRoutineTest, EveryFailingItemLogsItsOwnTextInOrderAndTheRestStillRun) {
    struct Case {
        std::vector<bool> fails;   // per item, in order
        Texts logged;
    };
    const std::vector<Case> cases{
        {{true, true, true, true, true},
         {"Setup Box Failed !", "Setup Byte Failed !", "Setup Typed Failed !", "Setup List Failed !",
          "Setup Test Failed !"}},
        {{false, true, false, false, false}, {"Setup Byte Failed !", "Setup Test Failed !"}},
        // An item without a text of its own fails only through the overall line.
        {{false, false, true, false, false}, {"Setup Test Failed !"}},
        // An item whose failure only logs leaves the page successful.
        {{false, false, false, true, false}, {"Setup Typed Failed !", "Setup Test Successfully !"}},
    };
    for (const auto &c : cases) {
        fake::ClearCalls();
        for (bool fail : c.fails) fail ? FailWrite() : AnswerWrite();
        mark = Mark();
        form->BitBtn4->Click();
        EXPECT_EQ(Writes().size(), 5u);
        EXPECT_EQ(Logged(), c.logged);
    }
}

// An empty text, a non-number, and 99999999999 (beyond the range of int) each raise one conversion
// error at WordEdit. Only the two items before it are written, the unchecked Box as 0. The error
// quotes the text, and no overall line is logged.
TEST_F(ParaRoutineTest, ConversionErrorStopsAfterTheItemsBeforeIt) {
    for (const char *text : {"", "12a", "99999999999"}) {
        SCOPED_TRACE(text);
        fake::ClearCalls();
        page->WordEdit->SetText(text);
        const size_t shown = errors.size();
        mark = Mark();
        form->BitBtn4->Click();
        EXPECT_EQ(Writes(), (std::vector<ParaCall>{{101, 1, {0}}, {129, 1, {44}}}));
        ASSERT_EQ(errors.size(), shown + 1);
        EXPECT_EQ(errors.back(), "'" + std::string(text) + "' is not a valid integer value");
        EXPECT_TRUE(Logged().empty()) << "no overall line";
    }
}

// Answers are consumed in read order. 0xEA 0x60 reads high byte first as 60000, and List's 4 shows
// index 3. Checking the box from the read value runs its click rule once, which enables Dependent.
TEST_F(ParaRoutineTest, QueryShowsReadValuesAndRunsClickRules) {
    AnswerRead({1});
    AnswerRead({200});
    AnswerRead({0xEA, 0x60});
    AnswerRead({4});
    form->BitBtn3->Click();
    EXPECT_EQ(Reads(), (std::vector<ParaCall>{{101, 1, {}}, {129, 1, {}}, {148, 2, {}}, {128, 1, {}}}));
    EXPECT_TRUE(page->Box->Checked());
    EXPECT_EQ(page->clicks, 1);
    EXPECT_TRUE(page->Dependent->isEnabled()) << "the click rule followed the read value";
    EXPECT_EQ(page->ByteEdit->Text(), "200");
    EXPECT_EQ(page->WordEdit->Text(), "60000");
    EXPECT_EQ(page->List->ItemIndex(), 3);
    EXPECT_EQ(Logged(), (Texts{"Query Test Successfully !"}));
}

// Only the second read succeeds. The failed ones leave their controls at the start values.
// WordEdit's failure has no text of its own, so it shows only in the overall line.
TEST_F(ParaRoutineTest, FailedReadLeavesItsControlsAndTheRestStillRun) {
    FailRead();
    AnswerRead({7});
    FailRead();
    FailRead();
    form->BitBtn3->Click();
    EXPECT_EQ(Reads().size(), 4u);
    EXPECT_FALSE(page->Box->Checked());
    EXPECT_EQ(page->clicks, 0);
    EXPECT_EQ(page->ByteEdit->Text(), "7");
    EXPECT_EQ(page->WordEdit->Text(), "4001");
    EXPECT_EQ(page->List->ItemIndex(), 2);
    EXPECT_EQ(Logged(), (Texts{"Query Box Failed !", "Query List Failed !", "Query Test Failed !"}));
}

// SilentRoutine is called directly, not through the button, and performs the same four reads but
// logs nothing.
TEST_F(ParaRoutineTest, SilentRoutineLogsNothingEvenWhenItemsFail) {
    FailRead();
    FailRead();
    FailRead();
    FailRead();
    page->Query(form->SilentRoutine());
    EXPECT_EQ(Reads().size(), 4u);
    EXPECT_TRUE(Logged().empty());
}

// ---- dispatch

class DispatchTest : public ConfiguratorFixture {
protected:
    // Linked first, so the window's own routines reach the fake library.
    void SetUp() override {
        ConfiguratorFixture::SetUp();
        ConnectLinked();
    }
    // Registers routines that only record "query <name>" or "setup <name>" in ran. This shows
    // which registration the Query Para and Setup Para buttons picked.
    void Add(int tab, int page, const std::string &name) {
        form->AddPage({tab, page, [this, name] { ran.push_back("query " + name); },
                        [this, name] { ran.push_back("setup " + name); }});
    }
    std::vector<std::string> ran;
};

// Every tab, and every page of the "RF Parameter" tab, has routines of its own: Query Para asks
// the reader and logs.
TEST_F(DispatchTest, EveryPageOfTheWindowRunsItsOwnRoutines) {
    // Every tab is combined with every PageControl5 index. Each combination must make at least one
    // library call and log at least one line.
    for (int tab = 0; tab < form->PageControl1->PageCount(); ++tab)
        for (int page = 0; page < form->PageControl5->PageCount(); ++page) {
            ShowPage(tab, page);
            fake::ClearCalls();
            const int mark = Mark();
            form->BitBtn3->Click();
            EXPECT_FALSE(fake::Calls().empty()) << "tab " << tab << " page " << page;
            EXPECT_FALSE(MessagesSince(mark).empty()) << "tab " << tab << " page " << page;
        }
}

// An AnyPage registration runs whatever inner page is shown; a tab-and-page registration runs only
// on its page. An empty name means none of these test registrations runs. The window's own
// routines may still run, but they never touch ran.
TEST_F(DispatchTest, RunsTheRoutinesOfTheTabAndPageOnShowOnly) {
    Add(TForm1::TabReader, PageRoutines::AnyPage, "reader");
    Add(TForm1::TabRfParameter, TForm1::PageFrequency, "frequency");
    Add(TForm1::TabRfParameter, TForm1::PageSupportedProtocol, "protocol");
    Add(TForm1::TabFrameFormat, PageRoutines::AnyPage, "frame");
    struct Case {
        int tab, page, innerPage;   // innerPage: PageControl2
        std::string name;           // empty: nothing runs
    };
    const std::vector<Case> cases{
        {TForm1::TabReader, 0, 0, "reader"},
        {TForm1::TabReader, 2, 1, "reader"},   // the reader routines pick their inner page themselves
        {TForm1::TabRfParameter, TForm1::PageAntennaPower, 0, ""},
        {TForm1::TabRfParameter, TForm1::PageFrequency, 0, "frequency"},
        {TForm1::TabRfParameter, TForm1::PageSupportedProtocol, 0, "protocol"},
        {TForm1::TabCommunicationPort, TForm1::PageFrequency, 0, ""},
        {TForm1::TabFrameFormat, TForm1::PageFrequency, 0, "frame"},
        {TForm1::TabIoParameter, 0, 0, ""},
    };
    for (const auto &c : cases) {
        // Tab and page are traced as one number: tab 1, page 2 gives 12.
        SCOPED_TRACE(c.tab * 10 + c.page);
        ShowPage(c.tab, c.page);
        form->PageControl2->SetActivePageIndex(c.innerPage);
        ran.clear();
        form->BitBtn3->Click();
        form->BitBtn4->Click();
        const std::vector<std::string> expected =
            c.name.empty() ? std::vector<std::string>{} : std::vector<std::string>{"query " + c.name, "setup " + c.name};
        EXPECT_EQ(ran, expected);
    }
}

// The first item is written, then EditByte on the empty edit raises the conversion error. Finish
// and the reload after it in the same lambda never run, so no line is logged. The query routine is
// left empty.
TEST_F(DispatchTest, ConversionErrorInASetupEndsTheDispatchBeforeItsReload) {
    TEdit edit;
    edit.SetText("");
    bool reloaded = false;
    form->AddPage({TForm1::TabRfParameter, TForm1::PageFrequency, {}, [&] {
                        ParaRoutine r = form->Routine();
                        r.Write(ParaHopInterval, 30, "Setup Freq-Hopping Parameter Failed !");
                        r.Write(ParaFrequencyInterval, EditByte(&edit));
                        r.Finish("Setup Frequency Parameter Successfully !", "Setup Frequency Parameter Failed !");
                        reloaded = true;
                    }});
    ShowPage(TForm1::TabRfParameter, TForm1::PageFrequency);
    const int mark = Mark();
    form->BitBtn4->Click();
    EXPECT_EQ(Writes(), (std::vector<ParaCall>{{161, 1, {30}}}));
    EXPECT_EQ(errors, (Texts{"'' is not a valid integer value"}));
    EXPECT_FALSE(reloaded);
    EXPECT_TRUE(MessagesSince(mark).empty());
}

// ---- value rules

TEST(ParaValueRules, EncodeAndShowAsThePagesNeed) {
    // Widgets need the application initialised, and these tests have no fixture to do it.
    Application->Initialize("configurator-test");
    TEdit edit;
    TComboBox combo;
    combo.Items()->Assign({"20 ", "21", "22 ", "23 "});
    TRadioGroup group;
    group.SetItemList({"Single Tag", "Multiple Tag"});
    // Joins the bytes as decimal numbers separated by spaces.
    auto hex = [](const ParaBytes &b) {
        std::string s;
        for (uint8_t v : b) s += (s.empty() ? "" : " ") + std::to_string(v);
        return s;
    };
    // Puts the text into the shared edit, then evaluates the rule on it.
    auto onEdit = [&](const char *text, auto rule) {
        edit.SetText(text);
        return rule();
    };
    struct Case {
        const char *rule;
        std::function<std::string()> actual;
        std::string expected;
    };
    // Cases run in order on the shared edit, combo and group, so each depends on the earlier ones.
    // Bytes keep the low 8 bits: 256 gives 0, 300 gives 44, -1 gives 255. Words go high byte
    // first: 70000 wraps to 4464 = 0x1170, giving 17 112. Word16Value({9, 1, 0}, 1) reads 0x0100 =
    // 256. A combo index out of range selects none (-1). IndexByte adds its offset to -1: offset 2
    // gives 1, and no offset gives 255.
    const std::vector<Case> cases{
        {"byte 0", [&] { return std::to_string(onEdit("0", [&] { return EditByte(&edit); })); }, "0"},
        {"byte 255", [&] { return std::to_string(onEdit("255", [&] { return EditByte(&edit); })); }, "255"},
        {"byte 256 cut", [&] { return std::to_string(onEdit("256", [&] { return EditByte(&edit); })); }, "0"},
        {"byte 300 cut", [&] { return std::to_string(onEdit("300", [&] { return EditByte(&edit); })); }, "44"},
        {"byte -1 cut", [&] { return std::to_string(onEdit("-1", [&] { return EditByte(&edit); })); }, "255"},
        {"word 4001", [&] { return hex(onEdit("4001", [&] { return EditWord(&edit); })); }, "15 161"},
        {"word 65535", [&] { return hex(onEdit("65535", [&] { return EditWord(&edit); })); }, "255 255"},
        {"word 65536 wraps", [&] { return hex(onEdit("65536", [&] { return EditWord(&edit); })); }, "0 0"},
        {"word 70000 wraps", [&] { return hex(onEdit("70000", [&] { return EditWord(&edit); })); }, "17 112"},
        {"word read 0F A1", [&] { return std::to_string(Word16Value({0x0F, 0xA1})); }, "4001"},
        {"word read FF FF", [&] { return std::to_string(Word16Value({0xFF, 0xFF})); }, "65535"},
        {"word read at offset", [&] { return std::to_string(Word16Value({9, 0x01, 0x00}, 1)); }, "256"},
        {"combo in range", [&] { ShowIndex(&combo, 3); return std::to_string(combo.ItemIndex()); }, "3"},
        {"combo past end", [&] { ShowIndex(&combo, 4); return std::to_string(combo.ItemIndex()); }, "-1"},
        {"combo below 0", [&] { ShowIndex(&combo, -2); return std::to_string(combo.ItemIndex()); }, "-1"},
        {"combo none encodes", [&] { ShowIndex(&combo, 9); return std::to_string(IndexByte(&combo, 2)); }, "1"},
        {"combo none, no offset", [&] { ShowIndex(&combo, 9); return std::to_string(IndexByte(&combo)); }, "255"},
        {"group in range", [&] { ShowIndex(&group, 1); return std::to_string(group.ItemIndex()); }, "1"},
        {"group -1", [&] { ShowIndex(&group, -1); return std::to_string(group.ItemIndex()); }, "-1"},
        {"group below -1", [&] { ShowIndex(&group, -7); return std::to_string(group.ItemIndex()); }, "-1"},
        {"group past end", [&] { ShowIndex(&group, 254); return std::to_string(group.ItemIndex()); }, "1"},
        {"group none encodes", [&] { ShowIndex(&group, -1); return std::to_string(IndexByte(&group, 1)); }, "0"},
    };
    for (const auto &c : cases) EXPECT_EQ(c.actual(), c.expected) << c.rule;
}

// ShowChecked acts only when the state differs, then runs OnClick as a click would. For the box
// that happens both ways. Checking a radio button runs its rule and unchecks its sibling under the
// same parent; unchecking one runs no rule. clicked is cleared after the first SetChecked so that
// only ShowChecked's effects count.
TEST(ParaValueRules, SettingBoxesFromReadValuesRunsTheirClickRulesAsAClickWould) {
    Application->Initialize("configurator-test");
    QWidget parent;
    auto *box = new TCheckBox(&parent);
    auto *first = new TRadioButton(&parent);
    auto *second = new TRadioButton(&parent);
    std::vector<std::string> clicked;
    box->OnClick = [&](TObject *) { clicked.push_back(box->Checked() ? "box on" : "box off"); };
    first->OnClick = [&](TObject *) { clicked.push_back("first"); };
    second->OnClick = [&](TObject *) { clicked.push_back("second"); };
    first->SetChecked(true);
    clicked.clear();

    ShowChecked(box, false);    // same state: nothing
    ShowChecked(box, true);
    ShowChecked(box, true);
    ShowChecked(box, false);
    ShowChecked(first, true);   // already checked: nothing
    ShowChecked(second, true);  // runs its rule, clears its sibling
    EXPECT_FALSE(first->Checked());
    ShowChecked(second, false); // clears it without a rule
    EXPECT_FALSE(second->Checked());
    EXPECT_EQ(clicked, (std::vector<std::string>{"box on", "box off", "second"}));
}

TEST(ParaValueRules, BitSetsOfCheckBoxes) {
    Application->Initialize("configurator-test");
    QWidget parent;
    TCheckBox *boxes[4];
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        boxes[i] = new TCheckBox(&parent);
        boxes[i]->OnClick = [&order, i](TObject *) { order.push_back(i); };
    }
    // Each box is paired with its mask. 0x85 = 0x80 | 0x04 | 0x01 checks boxes 0, 2 and 3, running
    // their click rules in list order, and CheckedBits ORs the checked masks back to 0x85. 0x02
    // then changes all four boxes, so rules 0, 1, 2 and 3 run.
    const BoxBits bits{{boxes[0], 0x01}, {boxes[1], 0x02}, {boxes[2], 0x04}, {boxes[3], 0x80}};
    ShowBits(bits, 0x85);   // 0x04 and 0x01 of the boxes, 0x80 too; unknown bits ignored
    EXPECT_EQ(order, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(CheckedBits(bits), 0x85);
    ShowBits(bits, 0x02);
    EXPECT_EQ(CheckedBits(bits), 0x02);
    EXPECT_EQ(order, (std::vector<int>{0, 2, 3, 0, 1, 2, 3}));
}

// ---- the shared input rules, as the pages bind them

class InputRuleTest : public ConfiguratorFixture {
protected:
    // The edit belongs to the form, takes at most three characters, and is shown and focused so
    // QTest key events reach it.
    void SetUp() override {
        ConfiguratorFixture::SetUp();
        edit = new TEdit(form.get());
        edit->SetMaxLength(3);
        edit->show();
        edit->SetFocus();
    }
    // bind_front attaches the form's own handlers to this edit, as the pages do. BindOctet adds
    // the change clamp on top of the digit filter.
    void BindDigits() { edit->OnKeyPress = std::bind_front(&TForm1::Edit1KeyPress, form.get()); }
    void BindOctet() {
        BindDigits();
        edit->OnChange = std::bind_front(&TForm1::Edit98Change, form.get());
    }
    TEdit *edit = nullptr;
};

// Anything but digits and Backspace is dropped, so "1a-" and " 2.x" leave "12". SetText does not
// pass through the key handler.
TEST_F(InputRuleTest, DigitFilterPassesDigitsAndBackspaceOnly) {
    BindDigits();
    Type(edit, "1a-");
    Type(edit, " 2.x");
    EXPECT_EQ(edit->Text(), "12");
    Backspace(edit);
    EXPECT_EQ(edit->Text(), "1");

    QGuiApplication::clipboard()->setText("99");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), "1") << "clipboard shortcuts are keys too";
    edit->SetText("4x");   // text put in by other means is not filtered
    EXPECT_EQ(edit->Text(), "4x");
}

// The clamp runs on every change, SetText included. An empty text or a value above 255 becomes
// "255": deleting the last digit of "19", or typing "00" after "3" to make "300". A negative value
// is below 255 and stays, and the clamp reports no error.
TEST_F(InputRuleTest, OctetClampGives255ForTooLargeOrNoNumber) {
    BindOctet();
    edit->SetText("19");
    Backspace(edit);
    EXPECT_EQ(edit->Text(), "1");
    Backspace(edit);
    EXPECT_EQ(edit->Text(), "255") << "deleting the last digit";

    edit->SetText("");
    EXPECT_EQ(edit->Text(), "255");
    edit->SetText("3");
    edit->end(false);
    Type(edit, "00");
    EXPECT_EQ(edit->Text(), "255") << "typing 300";
    edit->SetText("255");
    EXPECT_EQ(edit->Text(), "255");
    edit->SetText("-5");   // a signed comparison: below 0 stays
    EXPECT_EQ(edit->Text(), "-5");
    EXPECT_TRUE(errors.empty()) << "the clamp absorbs the conversion error";
}

}  // namespace
