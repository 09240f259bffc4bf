// The "Reader" tab: Work Mode and Other Function pages on the recording fake, and the hex rules.
#include "PagesFixture.h"

#include "HexText.h"
#include "PageState.h"

#include <functional>

namespace {

class ReaderTabTest : public PagesFixture {
protected:
    void ShowInner(int page) {
        ShowPage(TForm1::TabReader);
        form->PageControl2->SetActivePageIndex(page);
    }
    // form is replaced by each Fresh, so these read whichever window is current instead of binding
    // one at construction.
    Texts WorkModeState() { return ::WorkModeState(*form); }
    Texts OtherFunctionState() { return ::OtherFunctionState(*form); }
};

// ---- Work Mode

TEST_F(ReaderTabTest, WorkModeStartsWithItsDefaults) {
    EXPECT_EQ(WorkModeState(), (Texts{"x", "-", "-", "10", "x", "x", "8", "(off)1", "(off)1", "(off)1", "(off)1",
                                      "(off)10"}));
    // The tag is the mode byte the setup writes at 128: RadioButton3 writes 01, RadioButton4 02
    // and RadioButton5 03, as the setup table below shows.
    EXPECT_EQ(form->RadioButton3->Tag(), 1);
    EXPECT_EQ(form->RadioButton4->Tag(), 2);
    EXPECT_EQ(form->RadioButton5->Tag(), 3);
    EXPECT_EQ(form->ComboBox4->Items()->Strings(0), "ON");
    EXPECT_EQ(form->RadioButton3->Caption(), "Master-Slave Mode");
    EXPECT_EQ(form->CheckBox7->Caption(), "ID Pre-Compare");
}

TEST_F(ReaderTabTest, WorkModeSetupWritesItsItemsInOrder) {
    struct Case {
        const char *name;
        std::function<void(TForm1 &)> arrange;
        Texts calls;
    };
    // Rows use 128 mode, 129 Edit7, 141 CheckBox7, 147 CheckBox30, 148 Edit70 as two bytes high
    // first (8 gives 0008, 65535 gives FFFF), 145 triggers and 146 Edit4. 148 is skipped when 147
    // is 00. Each trigger list at index 0 adds its bit to 145: ComboBox4 1, ComboBox5 2, ComboBox6
    // 4, ComboBox15 8, so lists 4 and 15 give 09 and lists 5 and 6 give 06.
    const std::vector<Case> cases{
        {"defaults", [](TForm1 &) {},
         {"set 128 01", "set 129 0A", "set 141 01", "set 147 01", "set 148 0008", "set 145 00", "set 146 0A"}},
        {"pre-compare off takes the flush time with it",
         [](TForm1 &f) { f.CheckBox7->SetChecked(false); },
         {"set 128 01", "set 129 0A", "set 141 00", "set 147 00", "set 145 00", "set 146 0A"}},
        {"flush time off alone", [](TForm1 &f) { f.CheckBox30->SetChecked(false); },
         {"set 128 01", "set 129 0A", "set 141 01", "set 147 00", "set 145 00", "set 146 0A"}},
        {"triggering with triggers 1 and 4, big numbers",
         [](TForm1 &f) {
             f.RadioButton5->SetChecked(true);
             f.ComboBox4->SetItemIndex(0);
             f.ComboBox15->SetItemIndex(0);
             f.Edit7->SetText("255");
             f.Edit70->SetText("65535");
             f.Edit4->SetText("200");
         },
         {"set 128 03", "set 129 FF", "set 141 01", "set 147 01", "set 148 FFFF", "set 145 09", "set 146 C8"}},
        // Disabled trigger lists are written as they show.
        {"timing keeps the triggers chosen before",
         [](TForm1 &f) {
             f.RadioButton5->SetChecked(true);
             f.ComboBox5->SetItemIndex(0);
             f.ComboBox6->SetItemIndex(0);
             f.RadioButton4->SetChecked(true);
         },
         {"set 128 02", "set 129 0A", "set 141 01", "set 147 01", "set 148 0008", "set 145 06", "set 146 0A"}},
    };
    // Fresh before each row, so calls, queued answers and control changes from one row never reach
    // the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ShowInner(TForm1::PageWorkMode);
        c.arrange(*form);
        const Run run = SetupPara();
        EXPECT_EQ(run.calls, c.calls);
        EXPECT_EQ(run.logged, (Texts{"Setup Reader Parameter Successfully !"}));
    }
}

TEST_F(ReaderTabTest, WorkModeQueryShowsTheReadValuesAndTheirRules) {
    struct Case {
        const char *name;
        std::vector<std::vector<uint8_t>> answers;   // 128, 129, 141, 147, 148, 145, 146
        Texts state;
    };
    // 145 is split by the same bits: 0x0A is 1010 in binary, so ComboBox5 and ComboBox15 go to
    // index 0 (on) and the other two to 1. 148 reads high byte first, so 01 2C shows 300. Only
    // modes 1 to 3 check a button; a clear 147 unchecks CheckBox30 and locks Edit70, even though
    // 148 is still read.
    const std::vector<Case> cases{
        {"triggering enables the triggers",
         {{3}, {25}, {1}, {1}, {0x01, 0x2C}, {0x0A}, {7}},
         {"-", "-", "x", "25", "x", "x", "300", "1", "0", "1", "0", "7"}},
        {"timing", {{2}, {10}, {1}, {0}, {0, 8}, {0x0F}, {10}},
         {"-", "x", "-", "10", "x", "-", "(off)8", "(off)0", "(off)0", "(off)0", "(off)0", "(off)10"}},
        {"no mode: all three clear, triggers as they were", {{0}, {10}, {1}, {1}, {0, 8}, {0}, {10}},
         {"-", "-", "-", "10", "x", "x", "8", "(off)1", "(off)1", "(off)1", "(off)1", "(off)10"}},
        {"mode 4 is no mode either", {{4}, {10}, {1}, {1}, {0, 8}, {0}, {10}},
         {"-", "-", "-", "10", "x", "x", "8", "(off)1", "(off)1", "(off)1", "(off)1", "(off)10"}},
        // Pre-compare off locks the flush time box, which the next read checks again.
        {"pre-compare 0 with flush time 1", {{1}, {10}, {0}, {1}, {0, 9}, {0}, {10}},
         {"x", "-", "-", "10", "-", "(off)x", "9", "(off)1", "(off)1", "(off)1", "(off)1", "(off)10"}},
    };
    // The seven reads are made whatever the answers are, and 148 is always read as two bytes.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ShowInner(TForm1::PageWorkMode);
        Answers(c.answers);
        const Run run = QueryPara();
        EXPECT_EQ(run.calls, (Texts{"get 128 1", "get 129 1", "get 141 1", "get 147 1", "get 148 2", "get 145 1",
                                    "get 146 1"}));
        EXPECT_EQ(run.logged, (Texts{"Query Reader Parameter Successfully !"}));
        EXPECT_EQ(WorkModeState(), c.state);
    }
}

// After the read, CheckBox7 is clear but CheckBox30 stays checked though locked, so the setup
// writes 141 00 yet still writes 147 01 and the flush time, unlike a pre-compare cleared by hand,
// which takes 147 and 148 with it.
TEST_F(ReaderTabTest, ReadValuesFlowIntoTheNextSetup) {
    ShowInner(TForm1::PageWorkMode);
    Answers({{1}, {10}, {0}, {1}, {0, 9}, {0}, {10}});
    QueryPara();
    EXPECT_EQ(SetupPara().calls,
              (Texts{"set 128 01", "set 129 0A", "set 141 00", "set 147 01", "set 148 0009", "set 145 00", "set 146 0A"}));

    // A mode outside 1 to 3 is written back as it was read.
    Answers({{7}, {10}, {1}, {1}, {0, 8}, {0}, {10}});
    QueryPara();
    EXPECT_EQ(SetupPara().calls.front(), "set 128 07");
}

TEST_F(ReaderTabTest, WorkModeFailuresLogEachItemsTextThenTheOverallLine) {
    ShowInner(TForm1::PageWorkMode);
    // One failed write for each of the seven items the default page writes; a failure does not
    // stop the items after it.
    for (int i = 0; i < 7; ++i) FailWrite();
    EXPECT_EQ(SetupPara().logged, (Texts{"Setup Work Mode Parameter Failed !", "Setup Timer Interval Parameter Failed !",
                                     "Setup Pre-Compare Parameter Failed !",
                                     "Setup Pre-Compare Enable Parameter Failed !", "Setup Flush Time Parameter Failed !",
                                     "Setup Trigger Parameter Failed !",
                                     "Setup Trigger Auto Delay Off Time Parameter Failed !",
                                     "Setup Reader Parameter Failed !"}));

    const Texts before = WorkModeState();
    // Seven empty answers fail all seven reads.
    Answers({{}, {}, {}, {}, {}, {}, {}});
    EXPECT_EQ(QueryPara().logged, (Texts{"Query Work Mode Parameter Failed !", "Query Timer Interval Parameter Failed !",
                                     "Query Pre-Compare Parameter Failed !",
                                     "Query Pre-Compare Enable Parameter Failed !", "Query Flush Time Parameter Failed !",
                                     "Query Trigger Parameter Failed !",
                                     "Query Trigger Auto Delay Off Time Parameter Failed !",
                                     "Query Reader Parameter Failed !"}));
    EXPECT_EQ(WorkModeState(), before) << "failed reads leave the controls";

    // One failure in the middle: the rest still run and the page fails.
    Answers({{2}, {}, {1}});
    const Run run = QueryPara();
    EXPECT_EQ(run.calls.size(), 7u);
    EXPECT_EQ(run.logged, (Texts{"Query Timer Interval Parameter Failed !", "Query Reader Parameter Failed !"}));
    EXPECT_TRUE(form->RadioButton4->Checked());
}

// Edit4's change rule is removed so that the empty text survives to the setup; converting it fails
// at 146, the last item, after six writes, and the setup stops with no overall line, leaving only
// the conversion error in errors.
TEST_F(ReaderTabTest, ANumberThatDoesNotConvertEndsTheSetupAfterTheItemsBeforeIt) {
    // The change rules keep these boxes numeric; without its rule a box can hold any text.
    ShowInner(TForm1::PageWorkMode);
    form->Edit4->OnChange = nullptr;
    form->Edit4->SetText("");
    const Run run = SetupPara();
    EXPECT_EQ(run.calls,
              (Texts{"set 128 01", "set 129 0A", "set 141 01", "set 147 01", "set 148 0008", "set 145 00"}));
    EXPECT_TRUE(run.logged.empty()) << "no overall line";
    EXPECT_EQ(errors, (Texts{"'' is not a valid integer value"}));
}

TEST_F(ReaderTabTest, ModeButtonsEnableTheTriggersByTheirTag) {
    auto &f = *form;
    f.RadioButton5->SetChecked(true);
    // Mode 3 enables all four trigger lists and Edit4; the later modes each disable only the
    // controls checked here.
    EXPECT_EQ(WorkModeState(), (Texts{"-", "-", "x", "10", "x", "x", "8", "1", "1", "1", "1", "10"}));
    f.RadioButton4->SetChecked(true);
    EXPECT_FALSE(f.ComboBox4->isEnabled());
    EXPECT_FALSE(f.Edit4->isEnabled());
    f.RadioButton5->SetChecked(true);
    f.RadioButton3->SetChecked(true);
    EXPECT_FALSE(f.ComboBox15->isEnabled());

    // Pre-compare off unchecks and locks the flush time; on again checks and frees it.
    f.CheckBox7->SetChecked(false);
    EXPECT_EQ(WorkModeState()[5], "(off)-");
    EXPECT_FALSE(f.Edit70->isEnabled());
    f.CheckBox7->SetChecked(true);
    EXPECT_EQ(WorkModeState()[5], "x");
    EXPECT_TRUE(f.Edit70->isEnabled());
}

// Each box has its own fallback and limit: Edit7 and Edit4 cap an overlarge number at 255, Edit70
// replaces 70000 with its fallback 8 rather than capping it, Edit72 caps 65536 at 65535, and "-5"
// is left as typed in Edit7.
TEST_F(ReaderTabTest, NumberBoxesPutTheirFallbackBackAtOnce) {
    auto &f = *form;
    struct Case {
        TEdit *edit;
        const char *text;
        const char *shown;
    };
    const std::vector<Case> cases{
        {f.Edit7, "", "10"},       {f.Edit7, "300", "255"},    {f.Edit7, "255", "255"},   {f.Edit7, "-5", "-5"},
        {f.Edit4, "", "10"},       {f.Edit4, "256", "255"},    {f.Edit70, "", "8"},       {f.Edit70, "70000", "8"},
        {f.Edit70, "65535", "65535"}, {f.Edit72, "", "65535"}, {f.Edit72, "65536", "65535"}, {f.Edit72, "7", "7"},
    };
    for (const auto &c : cases) {
        // Set to "1" first so that each case's text is a change from a known value.
        c.edit->SetText("1");
        c.edit->SetText(c.text);
        EXPECT_EQ(c.edit->Text().toStdString(), c.shown) << c.edit->objectName().toStdString() << " " << c.text;
    }

    // As typed: the digit filter, and deleting the last digit.
    f.Edit7->SetFocus();
    f.Edit7->SelectAll();
    // The filter keeps only digits, so "300" arrives and is capped to 255; three backspaces leave
    // the box empty, which puts back the fallback 10 with no conversion error.
    Type(f.Edit7, "3x0.0");
    EXPECT_EQ(f.Edit7->Text(), "255");
    Backspace(f.Edit7, 3);
    EXPECT_EQ(f.Edit7->Text(), "10");
    EXPECT_TRUE(errors.empty());
}

// ---- Other Function

TEST_F(ReaderTabTest, OtherFunctionStartsWithItsDefaults) {
    // MaxLength 12 is six bytes in hex, and 5 digits hold up to 65535, Edit72's default.
    EXPECT_EQ(OtherFunctionState(), (Texts{"-", "(off)5", "(off)", "-", "(off)65535", "(off)", "0", "0"}));
    EXPECT_EQ(form->Edit6->MaxLength(), 12);
    EXPECT_EQ(form->Edit72->MaxLength(), 5);
    EXPECT_EQ(form->RadioGroup2->ItemList(), (QStringList{"Single Tag", "Multiple Tag"}));
    EXPECT_EQ(form->RadioGroup5->ItemList(), (QStringList{"Host", "Self"}));
}

TEST_F(ReaderTabTest, OtherFunctionSetupWritesItsItemsInOrder) {
    struct Case {
        const char *name;
        std::function<void(TForm1 &)> arrange;
        Texts calls;
    };
    // 178 is CheckBox65, 179 is ComboBox26's index plus 1 (default 5 gives 06, 0 gives 01), 180
    // the bytes from Edit6 and only when it yields any, "ol" the off-line switch, 84 Edit72 as two
    // bytes only while off-line is on (300 gives 012C), then 142 and 150. 179 and 180 are written
    // only while CheckBox65 is checked.
    const std::vector<Case> cases{
        {"defaults: both functions off", [](TForm1 &) {}, {"set 178 00", "ol 0", "set 142 00", "set 150 01"}},
        {"IDF on with an empty value", [](TForm1 &f) { f.CheckBox65->SetChecked(true); },
         {"set 178 01", "set 179 06", "ol 0", "set 142 00", "set 150 01"}},
        // The bytes come from the text alone, not from the length.
        {"a 5-character value writes 2 bytes",
         [](TForm1 &f) {
             f.CheckBox65->SetChecked(true);
             f.ComboBox26->SetItemIndex(0);
             f.Edit6->SetText("A1B2C");
         },
         {"set 178 01", "set 179 01", "set 180 A1B2", "ol 0", "set 142 00", "set 150 01"}},
        {"six bytes",
         [](TForm1 &f) {
             f.CheckBox65->SetChecked(true);
             f.Edit6->SetText("0123456789AB");
         },
         {"set 178 01", "set 179 06", "set 180 0123456789AB", "ol 0", "set 142 00", "set 150 01"}},
        // Text put in by other means than typing is still cut to the six bytes the value holds.
        {"never more than six bytes",
         [](TForm1 &f) {
             f.CheckBox65->SetChecked(true);
             f.Edit6->SetText("0123456789ABCDEF");
         },
         {"set 178 01", "set 179 06", "set 180 0123456789AB", "ol 0", "set 142 00", "set 150 01"}},
        {"a value while IDF is off is not written", [](TForm1 &f) { f.Edit6->SetText("1234"); },
         {"set 178 00", "ol 0", "set 142 00", "set 150 01"}},
        {"off-line on with its interval, self, multiple",
         [](TForm1 &f) {
             f.CheckBox66->SetChecked(true);
             f.Edit72->SetText("300");
             f.RadioGroup5->SetItemIndex(1);
             f.RadioGroup2->SetItemIndex(1);
         },
         {"set 178 00", "ol 1", "set 84 012C", "set 142 01", "set 150 02"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ShowInner(TForm1::PageOtherFunction);
        c.arrange(*form);
        const Run run = SetupPara();
        EXPECT_EQ(run.calls, c.calls);
        EXPECT_EQ(run.logged, (Texts{"Setup Reader Parameter Successfully !"}));
    }
}

TEST_F(ReaderTabTest, OtherFunctionQueryShowsTheReadValues) {
    const std::vector<uint8_t> value{0x0A, 0xBC, 0xFF, 0x00, 0x12, 0x34};
    struct Case {
        const char *name;
        // The reads come in a different order from the writes, and the off-line switch is read
        // back from 87.
        std::vector<std::vector<uint8_t>> answers;   // 178, 179, 180, 87, 84, 150, 142
        Texts state;
    };
    // Length 3 sets ComboBox26 to index 2 and shows only the first three bytes of the six read. A
    // length of 0 or 7 gives index -1 and an empty Edit6. Only 87 equal to 1 checks CheckBox66, so
    // 2 leaves it clear.
    const std::vector<Case> cases{
        {"factory", {{0}, {6}, std::vector<uint8_t>(6, 0), {0}, {0xFF, 0xFF}, {1}, {0}},
         {"-", "(off)5", "(off)000000000000", "-", "(off)65535", "(off)", "0", "0"}},
        {"IDF on, 3 bytes shown, off-line on", {{1}, {3}, value, {1}, {0x01, 0x2C}, {2}, {1}},
         {"x", "2", "0ABCFF", "x", "300", "on", "1", "1"}},
        {"length 0 shows no length and no value", {{1}, {0}, value, {0}, {0, 0}, {0}, {2}},
         {"x", "-1", "", "-", "(off)0", "(off)", "-1", "1"}},
        {"length 7 too", {{0}, {7}, value, {2}, {0, 1}, {3}, {255}},
         {"-", "(off)-1", "(off)", "-", "(off)1", "(off)", "1", "1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ShowInner(TForm1::PageOtherFunction);
        // Edit6 starts non-empty so that an empty result proves the query cleared it.
        form->Edit6->SetText("FFFF");
        Answers(c.answers);
        const Run run = QueryPara();
        EXPECT_EQ(run.calls,
                  (Texts{"get 178 1", "get 179 1", "get 180 6", "get 87 1", "get 84 2", "get 150 1", "get 142 1"}));
        EXPECT_EQ(run.logged, (Texts{"Query Reader Parameter Successfully !"}));
        EXPECT_EQ(OtherFunctionState(), c.state);
    }
}

TEST_F(ReaderTabTest, NoLengthAndNoModeReadAreWrittenBackAsNone) {
    ShowInner(TForm1::PageOtherFunction);
    Answers({{1}, {0}, std::vector<uint8_t>(6, 0x11), {0}, {0, 0}, {0}, {0}});
    QueryPara();
    // ComboBox26 at index -1 writes 179 as 00, and the emptied Edit6 gives no bytes, so 180 is not
    // written.
    EXPECT_EQ(SetupPara().calls, (Texts{"set 178 01", "set 179 00", "ol 0", "set 142 00", "set 150 00"}));
}

TEST_F(ReaderTabTest, OtherFunctionFailuresLogTheirOwnTexts) {
    ShowInner(TForm1::PageOtherFunction);
    form->CheckBox65->SetChecked(true);
    form->CheckBox66->SetChecked(true);
    form->Edit6->SetText("12");
    // Three failed writes for 178, 179 and 180, a non-zero status for the off-line switch, then
    // three more for 84, 142 and 150; each logs its own text and the page fails.
    for (int i = 0; i < 3; ++i) FailWrite();
    fake::PushStatus("SetOLEnable", 1);
    for (int i = 0; i < 3; ++i) FailWrite();
    EXPECT_EQ(SetupPara().logged,
              (Texts{"Setup ID Feature Match Function Failedly !", "Setup IDF Match Length Failedly !",
                     "Setup IDF Match Value Failedly !", "Setup Off-Line Function Failedly !",
                     "Setup Off-Line Interval Failedly !", "Setup Synchronization Mode Parameter Failed !",
                     "Setup Identification Mode Parameter Failed !", "Setup Reader Parameter Failed !"}));

    const Texts before = OtherFunctionState();
    Answers({{}, {}, {}, {}, {}, {}, {}});
    EXPECT_EQ(QueryPara().logged, (Texts{"查询特征值使能参数失败 !", "查询特征值匹配长度参数失败 !", "查询特征值参数失败 !",
                                     "查询离线功能使能参数失败 !", "查询离线功能保存记录时间间隔参数失败 !",
                                     "Query Identification Mode Parameter Failed !",
                                     "Query Synchronization Mode Parameter Failed !", "Query Reader Parameter Failed !"}));
    EXPECT_EQ(OtherFunctionState(), before);
}

TEST_F(ReaderTabTest, OtherFunctionBoxesEnableTheirControls) {
    auto &f = *form;
    // Each box enables only its own controls: CheckBox65 frees ComboBox26 and Edit6, CheckBox66
    // frees Edit72 and Label102.
    f.CheckBox65->SetChecked(true);
    f.CheckBox66->SetChecked(true);
    EXPECT_EQ(OtherFunctionState(), (Texts{"x", "5", "", "x", "65535", "on", "0", "0"}));
    f.CheckBox65->SetChecked(false);
    f.CheckBox66->SetChecked(false);
    EXPECT_EQ(OtherFunctionState(), (Texts{"-", "(off)5", "(off)", "-", "(off)65535", "(off)", "0", "0"}));
}

TEST_F(ReaderTabTest, HexBoxTakesHexDigitsInUpperCaseAndNothingElse) {
    auto &f = *form;
    ShowInner(TForm1::PageOtherFunction);
    f.CheckBox65->SetChecked(true);
    f.Edit6->SetFocus();
    // Lower case is raised to upper case and G, spaces, "-" and Z are dropped, leaving four
    // characters.
    Type(f.Edit6, "a1G f-9Z");
    EXPECT_EQ(f.Edit6->Text(), "A1F9");
    Backspace(f.Edit6);
    EXPECT_EQ(f.Edit6->Text(), "A1F");
    // Typing stops at the 12-character limit, so only the first nine new digits fit after "A1F".
    Type(f.Edit6, "0123456789abcdef");
    EXPECT_EQ(f.Edit6->Text(), "A1F012345678") << "at most 12 characters";
}

TEST_F(ReaderTabTest, EachPageTouchesOnlyItsOwnItems) {
    ShowInner(TForm1::PageOtherFunction);
    // Each text ends with a space so that an address matches only as a whole word; "set 84 012C"
    // is never taken for 184, and "ol" stands first in a text, which the leading space on the
    // second loop allows for.
    for (const Run &run : {SetupPara(), QueryPara()})
        for (const std::string &call : run.calls)
            for (const char *workMode : {" 128 ", " 129 ", " 141 ", " 145 ", " 146 ", " 147 ", " 148 "})
                EXPECT_EQ((call + " ").find(workMode), std::string::npos) << call;
    ShowInner(TForm1::PageWorkMode);
    for (const Run &run : {SetupPara(), QueryPara()})
        for (const std::string &call : run.calls)
            for (const char *other : {" 178 ", " 179 ", " 180 ", " 87 ", " 84 ", " 142 ", " 150 ", "ol"})
                EXPECT_EQ((" " + call + " ").find(other), std::string::npos) << call;
}

// ---- hex rules

TEST(HexText, TextToBytesAndBack) {
    struct Case {
        const char *text;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases{
        {"", {}},
        {"A", {}},                        // a lone character gives nothing
        {"0A", {0x0A}},
        {"A1B", {0xA1}},                  // the unpaired last one is ignored
        {"FF00", {0xFF, 0x00}},
        {"0123456789AB", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}},
        {"a0", {0xA0}},                   // lower case counts 32 more: gone in the high nibble
        {"1a", {0x3A}},                   // 16 + 42
        {"G0", {0x00}},                   // 16 x 16 in 8 bits
        {"0!", {0xF1}},                   // '!' counts 33 - 48, in 8 bits
        {"\u0100" "0", {0x90}},            // U+0100 is no digit: 256 - 55, then 16 x 201 in 8 bits
        {"0\u0130", {0xF9}},               // U+0130 is past ':' although its low byte is '0'
    };
    // fromUtf8 turns each non-ASCII character in the texts into one UTF-16 character, so U+0100
    // and U+0130 reach the conversion as single characters.
    for (const auto &c : cases) EXPECT_EQ(HexTextToBytes(QString::fromUtf8(c.text)), c.bytes) << c.text;

    EXPECT_EQ(BytesToHexText({}), "");
    const std::vector<uint8_t> some{0x0A, 0xFF, 0x00, 0x9C};
    EXPECT_EQ(BytesToHexText(some), "0AFF009C");
    // Every byte value, 0 to 255, goes to hex and back unchanged, so the upper-case output is
    // always read back correctly.
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
    EXPECT_EQ(HexTextToBytes(BytesToHexText(all)), all);
}

}  // namespace
