// The "Frame Format" tab on the recording fake.
#include "PagesFixture.h"

#include "PageState.h"

#include <functional>

namespace {

// Fixture for the Frame Format tab on the recording fake. OutputState covers the output mode, the
// interval and eight bit boxes. FrameState covers the format, the code boxes, the frame-flag boxes
// and the window length and start combos.
class FrameFormatTest : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        ShowPage(TForm1::TabFrameFormat);
    }
    Texts OutputState() {
        auto &f = *form;
        return ControlStates({f.RadioButton1, f.RadioButton2, f.Label14, f.Edit78, f.Label110, f.CheckBox4,
                              f.CheckBox31, f.CheckBox32, f.CheckBox33, f.CheckBox34, f.CheckBox41, f.CheckBox42,
                              f.CheckBox43});
    }
    Texts FrameState() {
        auto &f = *form;
        return ControlStates({f.RadioButton6, f.RadioButton10, f.CheckBox44, f.Label111, f.Edit79, f.CheckBox45,
                              f.CheckBox46, f.Label113, f.ComboBox8, f.Label120, f.ComboBox10, f.CheckBox47,
                              f.Label112, f.Edit80});
    }
};

// The query always makes these eight reads in this order. Each code is read as 4 bytes.
const Texts AllReads{"get 68 1", "get 69 2", "get 130 1", "get 64 1", "get 71 1", "get 65 1", "get 72 4", "get 76 4"};

TEST_F(FrameFormatTest, StartsWithItsDefaults) {
    EXPECT_EQ(OutputState(), (Texts{"x", "-", "(off)", "(off)20", "(off)", "-", "-", "-", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(FrameState(),
              (Texts{"x", "-", "-", "(off)", "(off)", "x", "x", "on", "7", "on", "0", "-", "(off)", "(off)"}));
    EXPECT_EQ(form->Label14->Caption(), "Interval：");
    EXPECT_EQ(form->Label111->Caption(), "Code：");
    EXPECT_EQ(form->Label113->Caption(), "Length：");
    EXPECT_EQ(form->Label120->Caption(), "Start：");
    EXPECT_EQ(form->Edit79->MaxLength(), 8);
    EXPECT_EQ(form->Edit80->MaxLength(), 8);
}

TEST_F(FrameFormatTest, SetupWritesItsStepsInOrder) {
    struct Case {
        const char *name;
        std::function<void(TForm1 &)> arrange;
        Texts calls;
    };
    // Worked defaults: Edit78's 20 is written as 0014. Item 65 packs the length index plus one (7
    // + 1 = 8) into the low nibble and the start index (0) into the high nibble, giving 08.
    const Texts defaults{"set 68 00", "set 69 0014", "set 130 00", "set 64 00", "set 71 60", "set 65 08"};
    const std::vector<Case> cases{
        {"defaults write no code", [](TForm1 &) {}, defaults},
        // Disabled boxes and unchecked parts are written all the same.
        {"codes while their parts are unchecked",
         [](TForm1 &f) {
             // Code boxes are written whenever they hold text, whether or not they are enabled.
             // "A1B" writes only A1, because an odd trailing digit is dropped.
             f.Edit79->SetText("A1B");
             f.Edit80->SetText("0D0A");
         },
         {"set 68 00", "set 69 0014", "set 130 00", "set 64 00", "set 71 60", "set 65 08", "set 72 A1",
          "set 76 0D0A"}},
        {"everything on",
         [](TForm1 &f) {
             // Worked values: 300 is 012C. Eight checked bit boxes give FF. The four flag boxes
             // give F0. Start index 11 in the high nibble and length index 11 plus one in the low
             // nibble give BC.
             f.RadioButton2->SetChecked(true);
             f.Edit78->SetText("300");
             for (TCheckBox *b : {f.CheckBox4, f.CheckBox31, f.CheckBox32, f.CheckBox33, f.CheckBox34, f.CheckBox41,
                                  f.CheckBox42, f.CheckBox43, f.CheckBox44, f.CheckBox47})
                 b->SetChecked(true);
             f.RadioButton10->SetChecked(true);
             f.ComboBox10->SetItemIndex(11);
             f.ComboBox8->SetItemIndex(11);
             f.Edit79->SetText("02030405");
         },
         {"set 68 01", "set 69 012C", "set 130 FF", "set 64 01", "set 71 F0", "set 65 BC", "set 72 02030405"}},
        {"single bits", [](TForm1 &f) {
             // CheckBox31 and CheckBox42 together give 81. CheckBox46 plus CheckBox47 give 0x20 +
             // 0x10 = 30 on item 71. Start 2 and length 0 + 1 give 21.
             f.CheckBox31->SetChecked(true);
             f.CheckBox42->SetChecked(true);
             f.CheckBox45->SetChecked(false);
             f.CheckBox47->SetChecked(true);
             f.ComboBox10->SetItemIndex(2);
             f.ComboBox8->SetItemIndex(0);
         },
         {"set 68 00", "set 69 0014", "set 130 81", "set 64 00", "set 71 30", "set 65 21"}},
        // Text put in by other means than typing never reaches past the code's 4 bytes.
        {"a long code is cut to its field",
         [](TForm1 &f) {
             f.Edit79->SetText("0102030405060708");
             f.Edit80->SetText("AABBCCDDEE");
         },
         {"set 68 00", "set 69 0014", "set 130 00", "set 64 00", "set 71 60", "set 65 08", "set 72 01020304",
          "set 76 AABBCCDD"}},
    };
    // Each case rebuilds the form, so no earlier arrangement or recorded call leaks into it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ShowPage(TForm1::TabFrameFormat);
        c.arrange(*form);
        const Run run = SetupPara();
        EXPECT_EQ(run.calls, c.calls);
        EXPECT_EQ(run.logged, (Texts{"Setup Output Frame Format Parameter Successfully !"}));
    }
}

TEST_F(FrameFormatTest, QueryShowsTheReadValues) {
    struct Case {
        const char *name;
        std::vector<std::vector<uint8_t>> answers;   // 68, 69, 130, 64, 71, 65, 72, 76
        Texts output, frame;
    };
    const std::vector<Case> cases{
        {"factory", {{0}, {0, 20}, {0}, {0}, {0x60}, {0x08}, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
         {"x", "-", "(off)", "(off)20", "(off)", "-", "-", "-", "-", "-", "-", "-", "-"},
         {"x", "-", "-", "(off)", "(off)", "x", "x", "on", "7", "on", "0", "-", "(off)", "(off)"}},
        {"codes up to their first FF", {{0x03}, {0xFF, 0xFF}, {0x85}, {1}, {0x90}, {0xB3},
                                        {0x02, 0x03, 0xFF, 0x00}, {0x0D, 0x0A, 0x00, 0x7E}},
         {"-", "x", "on", "65535", "on", "x", "x", "-", "-", "-", "-", "x", "-"},
         {"-", "x", "x", "on", "0203", "-", "-", "(off)", "(off)2", "(off)", "(off)11", "x", "on", "0D0A007E"}},
        // A format other than 1 is HEX.
        {"format 2, window start 12", {{2}, {0, 1}, {0x10}, {2}, {0x20}, {0xC5}, {0xFF, 1, 2, 3}, {1, 0xFF, 0xFF, 2}},
         {"x", "-", "(off)", "(off)1", "(off)", "-", "-", "-", "x", "-", "-", "-", "-"},
         {"x", "-", "-", "(off)", "(off)", "-", "x", "on", "4", "on", "-1", "-", "(off)", "(off)01"}},
        {"window length nibble 0", {{0}, {0, 1}, {0}, {0}, {0}, {0xF0}, {0xFF, 0, 0, 0}, {0xFF, 0, 0, 0}},
         {"x", "-", "(off)", "(off)1", "(off)", "-", "-", "-", "-", "-", "-", "-", "-"},
         {"x", "-", "-", "(off)", "(off)", "-", "-", "(off)", "(off)-1", "(off)", "(off)-1", "-", "(off)", "(off)"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ShowPage(TForm1::TabFrameFormat);
        // Both code boxes get text first, so an empty result proves the query cleared them when
        // the first byte read was FF.
        form->Edit79->SetText("99");
        form->Edit80->SetText("99");
        Answers(c.answers);
        // A code reads up to its first FF: 02 03 FF 00 shows "0203". Window byte B3 gives length
        // index 3 - 1 = 2 and start index 11. C5 gives start 12, which is outside the list and
        // shows -1.
        const Run run = QueryPara();
        EXPECT_EQ(run.calls, AllReads);
        EXPECT_EQ(run.logged, (Texts{"Query Output Frame Format Parameter Successfully ! "}));
        EXPECT_EQ(OutputState(), c.output);
        EXPECT_EQ(FrameState(), c.frame);
    }
}

TEST_F(FrameFormatTest, AWindowReadOutsideTheListsIsWrittenBackAsNoChoice) {
    struct Case {
        uint8_t read, written;
    };
    // No length chosen encodes a low nibble of 0; no start chosen a high nibble of 15.
    for (const Case c : {Case{0x30, 0x30}, Case{0xC4, 0xF4}, Case{0xF0, 0xF0}, Case{0x0C, 0x0C}, Case{0xDC, 0xFC}}) {
        SCOPED_TRACE(int(c.read));
        // Both codes start with FF, so the boxes stay empty and the setup makes only the six
        // non-code writes. Worked example: C4 keeps length 4, but start 12 is not in the list, so
        // the high nibble is written as F, giving F4.
        Answers({{0}, {0, 20}, {0}, {0}, {0x60}, {c.read}, {0xFF, 0, 0, 0}, {0xFF, 0, 0, 0}});
        QueryPara();
        const Run run = SetupPara();
        ASSERT_EQ(run.calls.size(), 6u);
        char expected[16];
        std::snprintf(expected, sizeof expected, "set 65 %02X", c.written);
        EXPECT_EQ(run.calls[5], expected);
    }
}

TEST_F(FrameFormatTest, FailuresLogTheirTextsWithTheirTrailingBlanks) {
    form->Edit79->SetText("01");
    form->Edit80->SetText("02");
    // Both codes hold text, so the setup makes all eight writes, and each failure logs its own
    // text before the summary.
    for (int i = 0; i < 8; ++i) FailWrite();
    EXPECT_EQ(SetupPara().logged,
              (Texts{"Setup Output Mode Parameter Failed !", "Setup Output Interval Parameter Failed !",
                     "Setup Communication Port Parameter Failed !", "Setup Output Format Parameter Failed !",
                     "Setup Output Frame Flag Parameter Failed !", "Setup Output Start Byte Parameter Failed !",
                     "Setup Preamble Code Parameter Failed !", "Setup End Code Parameter Failed !",
                     "Setup Output Frame Format Parameter Failed !"}));

    const Texts output = OutputState(), frame = FrameState();
    // Eight empty answers fail every read. Some query texts end with a blank, and the comparison
    // requires that blank exactly. The controls must keep their earlier state.
    Answers({{}, {}, {}, {}, {}, {}, {}, {}});
    EXPECT_EQ(QueryPara().logged,
              (Texts{"Query Output Mode Parameter Failed !", "Query Output Interval Parameter Failed !",
                     "Query Communication Port Parameter Failed !", "Query Output Format Parameter Failed ! ",
                     "Query Output Frame Flag Parameter Failed ! ", "Query Output Start Byte Parameter Failed ! ",
                     "Query Preamble Code Parameter Failed ! ", "Query End Code Parameter Failed !",
                     "Query Output Frame Format Parameter Failed !"}));
    EXPECT_EQ(OutputState(), output);
    EXPECT_EQ(FrameState(), frame);
}

TEST_F(FrameFormatTest, AnIntervalThatDoesNotConvertEndsTheSetupAfterTheMode) {
    // The change rule keeps the box numeric; without it the box can hold any text.
    form->Edit78->OnChange = nullptr;
    form->Edit78->SetText("");
    const Run run = SetupPara();
    // Only the mode is written before the empty interval fails to convert. The error is collected
    // instead of a log text.
    EXPECT_EQ(run.calls, (Texts{"set 68 00"}));
    EXPECT_TRUE(run.logged.empty());
    EXPECT_EQ(errors, (Texts{"'' is not a valid integer value"}));
}

TEST_F(FrameFormatTest, BoxesEnableTheirControls) {
    auto &f = *form;
    // RadioButton2 enables the interval controls, CheckBox44 enables the preamble code, CheckBox47
    // enables the end code, and unchecking CheckBox46 disables both window combos.
    f.RadioButton2->SetChecked(true);
    f.CheckBox44->SetChecked(true);
    f.CheckBox47->SetChecked(true);
    f.CheckBox46->SetChecked(false);
    EXPECT_EQ(OutputState(), (Texts{"-", "x", "on", "20", "on", "-", "-", "-", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(FrameState(),
              (Texts{"x", "-", "x", "on", "", "x", "-", "(off)", "(off)7", "(off)", "(off)0", "x", "on", ""}));
    f.RadioButton1->SetChecked(true);
    f.CheckBox44->SetChecked(false);
    f.CheckBox47->SetChecked(false);
    f.CheckBox46->SetChecked(true);
    EXPECT_EQ(OutputState()[3], "(off)20");
    EXPECT_EQ(FrameState(),
              (Texts{"x", "-", "-", "(off)", "(off)", "x", "x", "on", "7", "on", "0", "-", "(off)", "(off)"}));
}

TEST_F(FrameFormatTest, TypedInput) {
    auto &f = *form;
    f.RadioButton2->SetChecked(true);
    f.Edit78->SetFocus();
    f.Edit78->SelectAll();
    // Clearing the interval box fills it with 65535, not an empty text.
    Backspace(f.Edit78);
    EXPECT_EQ(f.Edit78->Text(), "65535") << "clearing the interval";
    f.Edit78->SetText("7");
    f.Edit78->end(false);
    // Non-digits are dropped, so typing after "7" builds 70000, which is clamped to 65535. A value
    // set directly, such as -1, is kept.
    Type(f.Edit78, "0x000");
    EXPECT_EQ(f.Edit78->Text(), "65535") << "70000";
    f.Edit78->SetText("-1");
    EXPECT_EQ(f.Edit78->Text(), "-1") << "a signed test";

    for (TEdit *code : {f.Edit79, f.Edit80}) {
        code->setEnabled(true);
        code->SetFocus();
        // Spaces, non-hex letters and the dash are dropped, the rest is upper-cased, and typing
        // stops at eight characters.
        Type(code, "a G0d-0aff99");
        EXPECT_EQ(code->Text(), "A0D0AFF9") << "hex digits in upper case, at most 8";
    }
    // Nine typed digits keep eight, and the setup writes four bytes.
    f.Edit79->SetText("");
    // The ninth digit is refused because of the eight-character limit.
    Type(f.Edit79, "123456789");
    EXPECT_EQ(f.Edit79->Text(), "12345678");
    EXPECT_TRUE(errors.empty());
}

}  // namespace
