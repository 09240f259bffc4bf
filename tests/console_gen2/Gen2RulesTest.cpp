// The shared routines ParseHexText and OperationTime, the start state of the Gen2 memory controls
// and their control rules.
#include "ConsoleFixture.h"

#include <QTabBar>

namespace {

using Bytes = std::vector<uint8_t>;

// ---- ParseHexText ----

TEST(ParseHexText, LinesJoinedTwoCharactersAByte) {
    // Each case pairs the memo lines handed in with the bytes expected back; an empty list, an
    // empty line and a single character all give an engaged empty vector rather than nullopt.
    struct Case {
        QStringList lines;
        Bytes bytes;
    } cases[] = {
        {{}, {}},
        {{""}, {}},
        {{"0"}, {}},                                          // one character: no byte
        {{"0102"}, {0x01, 0x02}},
        {{"0102030"}, {0x01, 0x02, 0x03}},                    // odd: the last character is dropped
        {{"0A0B", "0C0D"}, {0x0A, 0x0B, 0x0C, 0x0D}},         // the line break is not a character
        {{"0", "A0", "B"}, {0x0A, 0x0B}},                     // a byte may span lines
        {{"FFEE9A"}, {0xFF, 0xEE, 0x9A}},
        {{"aBc1"}, {0xAB, 0xC1}},                             // pasted lower case is still hex
    };
    // The lines are read as one run of characters, so {"0", "A0", "B"} becomes "0A0B" and is then
    // taken in pairs as 0x0A, 0x0B.
    for (const Case &c : cases) {
        TStringList lines;
        lines.Assign(c.lines);
        // The joined lines, with "|" between them, go into the failure message so that a failing
        // case can be told apart from the others.
        EXPECT_EQ(TForm1::ParseHexText(lines), std::optional<Bytes>(c.bytes)) << c.lines.join("|").toStdString();
    }
}

// Each text must give nullopt, never a partial vector. "01Z" is refused although "0102030" is
// accepted, so the last character of an odd-length text is checked even though it is then dropped.
TEST(ParseHexText, TextThatIsNotHexIsRefused) {
    // The log's own spaced format, letters past F, signs, a full-width digit, a bad last character.
    for (const QStringList &text : {QStringList{"11  22  33  44"}, QStringList{"0G"}, QStringList{"/1"},
                                    QStringList{"01", "0x02"}, QStringList{QString::fromUtf8("０1")},
                                    QStringList{"01Z"}}) {
        TStringList lines;
        lines.Assign(text);
        EXPECT_EQ(TForm1::ParseHexText(lines), std::nullopt) << text.join("|").toStdString();
    }
}

// Odd lengths lose their last character: 131 characters give 65 bytes, 132 give 66 and 432 give
// 216, each byte 0x77.
TEST(ParseHexText, LongTextsGiveHalfTheirLength) {
    for (int characters : {131, 132, 432}) {
        TStringList lines;
        lines.Add(QString(characters, QLatin1Char('7')));
        // value() throws on nullopt, so a refused long text ends this case with an exception
        // rather than a size mismatch.
        const Bytes bytes = TForm1::ParseHexText(lines).value();
        EXPECT_EQ(bytes.size(), size_t(characters / 2)) << characters;
        EXPECT_EQ(bytes, Bytes(size_t(characters / 2), 0x77)) << characters;
    }
}

// ---- OperationTime ----

TEST(OperationTime, MinutesSecondsAndMillisecondsWithoutHours) {
    // The start carries milliseconds, so each expected field is the elapsed difference and not a
    // time of day.
    const TDateTime start(QDate(2024, 3, 9), QTime(10, 20, 30, 400));
    // Worked case: 3723004 ms is 1 h 2 min 3 s 4 ms and gives 2, 3, 4 with the hour dropped.
    // Exactly 3600000 ms gives all zeros, and a negative elapsed time is clamped to zeros.
    struct Case {
        qint64 elapsedMs;
        int minutes, seconds, milliseconds;
    } cases[] = {
        {0, 0, 0, 0},
        {7, 0, 0, 7},
        {59999, 0, 59, 999},
        {60000, 1, 0, 0},
        {((1 * 60 + 2) * 60 + 3) * 1000 + 4, 2, 3, 4},   // 1 h 2 min 3 s 4 ms: the hour is dropped
        {3600000, 0, 0, 0},
        {-250, 0, 0, 0},                                 // a clock set back during the operation
    };
    for (const Case &c : cases) {
        // The end time is built from the start with addMSecs, so each case differs only in its
        // elapsed milliseconds.
        const auto t = TForm1::OperationTime(start, start.addMSecs(c.elapsedMs));
        EXPECT_EQ(t.minutes, c.minutes) << c.elapsedMs;
        EXPECT_EQ(t.seconds, c.seconds) << c.elapsedMs;
        EXPECT_EQ(t.milliseconds, c.milliseconds) << c.elapsedMs;
    }
    // Over midnight into the next day.
    const auto t = TForm1::OperationTime(TDateTime(QDate(2024, 3, 9), QTime(23, 59, 59, 500)),
                                         TDateTime(QDate(2024, 3, 10), QTime(0, 0, 1, 700)));
    // From 23:59:59.500 to 00:00:01.700 on the next day is 2200 ms, giving 0 min, 2 s and 200 ms.
    // The date is taken into account, not only the time of day.
    EXPECT_EQ(t.minutes, 0);
    EXPECT_EQ(t.seconds, 2);
    EXPECT_EQ(t.milliseconds, 200);
}

// ---- controls ----

class Gen2RulesTest : public ConsoleFixture {
protected:
    // Shows "GEN2 Function" with its inner page, so that focus and typing reach the controls.
    void ShowGen2Page(int inner) {
        // The outer page is chosen before the inner one, and processEvents lets both changes take
        // effect before the caller types or moves the focus.
        ChoosePage(form->PageControl1, 1);
        ChoosePage(form->PageControl2, inner);
        QApplication::processEvents();
    }
    // Converts to std::string so that EXPECT_EQ can compare the edit's text with a plain literal.
    std::string Text(TEdit *edit) const { return edit->Text().toStdString(); }
};

TEST_F(Gen2RulesTest, StartState) {
    // Each entry gives an edit's name, its text at start and whether it starts enabled.
    struct EditStart {
        const char *name;
        const char *text;
        bool enabled;
    } edits[] = {{"Edit10", "2", true}, {"Edit13", "6", true},  {"Edit23", "0", false}, {"Edit9", "2", true},
                 {"Edit7", "0102", true}, {"Edit11", "0", false}, {"Edit24", "6", true}, {"Edit25", "4", false},
                 {"Edit26", "8", false}};
    for (const EditStart &e : edits) {
        auto *edit = Get<TEdit>(e.name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(Text(edit), e.text) << e.name;
        EXPECT_EQ(edit->Enabled(), e.enabled) << e.name;
    }
    // These MaxLength limits stop typing: three characters for Edit10 and Edit9, four for Edit7,
    // which is what the focus rule below counts.
    EXPECT_EQ(form->Edit10->MaxLength(), 3);
    EXPECT_EQ(form->Edit9->MaxLength(), 3);
    EXPECT_EQ(form->Edit7->MaxLength(), 4);
    // All five combo boxes start on item 0 in drop-down-list style, so only listed items can be
    // chosen.
    for (const char *combo : {"ComboBox4", "ComboBox11", "ComboBox14", "ComboBox18", "ComboBox19"}) {
        EXPECT_EQ(Get<TComboBox>(combo)->ItemIndex(), 0) << combo;
        EXPECT_EQ(Get<TComboBox>(combo)->Style(), csDropDownList) << combo;
    }
    EXPECT_EQ(form->ComboBox14->Items()->Count(), 10);
    // The first item carries a trailing space, so any code that compares item text must match "12
    // " exactly.
    EXPECT_EQ(form->ComboBox14->Items()->Strings(0).toStdString(), "12 ");
    EXPECT_EQ(form->ComboBox14->Items()->Strings(9).toStdString(), "30");
    EXPECT_TRUE(form->CheckBox8->Checked());
    EXPECT_FALSE(form->CheckBox9->Checked());
    EXPECT_FALSE(form->CheckBox7->Checked());
    // Memo6 starts with the same 12-byte text that choosing "EPC" in ComboBox18 restores. Memo7
    // starts empty and read-only.
    EXPECT_EQ(form->Memo6->Lines()->ToStringList(), QStringList{"0102030405060708090A0B0C"});
    EXPECT_EQ(form->Memo7->Lines()->Count(), 0);
    EXPECT_TRUE(form->Memo7->ReadOnly());
    EXPECT_EQ(form->BitBtn15->Kind(), bkOK);
    EXPECT_EQ(form->BitBtn16->Kind(), bkOK);
    EXPECT_EQ(form->BitBtn47->Kind(), bkCustom);
    EXPECT_EQ(form->BitBtn49->Caption().toStdString(), "Write And Read");
    EXPECT_EQ(form->Button6->Caption().toStdString(), "Gen2TagList");
}

// All seven operation buttons are off before Connect, on after it, and off again after a click on
// Button2, which closes the link here and in the end-to-end tests.
TEST_F(Gen2RulesTest, OperationButtonsFollowTheLink) {
    const char *buttons[] = {"BitBtn15", "BitBtn16", "Button6", "Button5", "BitBtn47", "BitBtn48", "BitBtn49"};
    for (const char *name : buttons) EXPECT_FALSE(Get<TButton>(name)->Enabled()) << name;
    Connect();
    for (const char *name : buttons) EXPECT_TRUE(Get<TButton>(name)->Enabled()) << name;
    Click("Button2");
    for (const char *name : buttons) EXPECT_FALSE(Get<TButton>(name)->Enabled()) << name;
}

// EPC is chosen again after USER to show that the preset is applied on every choice. TID and USER
// both give address "0" and length "4".
TEST_F(Gen2RulesTest, BankChoicePresetsAddressAndLength) {
    struct Case {
        const char *bank, *address, *length;
    } cases[] = {{"TID", "0", "4"}, {"EPC", "2", "6"}, {"USER", "0", "4"}, {"EPC", "2", "6"}};
    for (const Case &c : cases) {
        Choose("ComboBox4", c.bank);
        EXPECT_EQ(Text(form->Edit10), c.address) << c.bank;
        EXPECT_EQ(Text(form->Edit13), c.length) << c.bank;
    }
}

TEST_F(Gen2RulesTest, WriteAreaChoiceRefillsTheInputMemo) {
    // A line is added first so that the choice below is seen to replace the memo's lines rather
    // than append to them.
    form->Memo6->Lines()->Add(QStringLiteral("FFFF"));
    Choose("ComboBox18", "USER");
    ASSERT_EQ(form->Memo6->Lines()->Count(), 1);
    const QString user = form->Memo6->Lines()->Strings(0);
    // 126 hex characters are 63 bytes, counting up from 01 to 3F.
    EXPECT_EQ(user.size(), 126);
    EXPECT_TRUE(user.startsWith(QLatin1String("010203")));
    EXPECT_TRUE(user.endsWith(QLatin1String("3D3E3F")));
    Choose("ComboBox18", "EPC");
    EXPECT_EQ(form->Memo6->Lines()->ToStringList(), QStringList{"0102030405060708090A0B0C"});
    // The read area has no rule.
    Choose("ComboBox19", "USER");
    // A choice in ComboBox19 leaves Memo6 as ComboBox18's EPC choice left it.
    EXPECT_EQ(form->Memo6->Lines()->ToStringList(), QStringList{"0102030405060708090A0B0C"});
}

// Edit9 keeps what is typed until the focus leaves it, and only then is its value raised to at
// least 2.
TEST_F(Gen2RulesTest, LeavingTheWriteAddressMakesItAtLeast2) {
    ShowGen2Page(0);
    struct Case {
        const char *typed, *after;
    } cases[] = {{"", "2"}, {"0", "2"}, {"1", "2"}, {"2", "2"}, {"17", "17"}, {"999", "999"}};
    for (const Case &c : cases) {
        Retype(form->Edit9, QString::fromLatin1(c.typed));
        // Checks that the typed text really arrived before the focus moves, so that any change
        // afterwards comes from the exit rule.
        ASSERT_EQ(Text(form->Edit9), c.typed);
        // Moving the focus to Edit10 triggers Edit9's exit handling, and processEvents delivers
        // the focus change.
        form->Edit10->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(Text(form->Edit9), c.after) << "typed '" << c.typed << "'";
    }
    // A blank entry is fixed silently and reports no error.
    EXPECT_TRUE(errors.empty());
}

TEST_F(Gen2RulesTest, WriteDataKeepsTheFocusUntilItHoldsFourCharacters) {
    ShowGen2Page(0);
    Retype(form->Edit7, QStringLiteral("12"));
    ASSERT_TRUE(form->Edit7->Focused());
    // With only two characters in Edit7 the focus change is refused and Edit7 keeps the focus.
    form->Edit9->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(form->Edit7->Focused());

    // The 'a' is refused, '3' and '4' are added, and '5' is cut off by MaxLength 4, which leaves
    // "1234".
    Type(form->Edit7, QStringLiteral("34a5"));   // digits only, four at most
    EXPECT_EQ(Text(form->Edit7), "1234");
    // With four characters the same focus change now goes through.
    form->Edit9->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(form->Edit9->Focused());
}

// Clicking another tab while the word is short keeps the page: the focus stays in the edit the
// operator sees, never in a hidden one.
TEST_F(Gen2RulesTest, ShortWriteDataKeepsItsPageOnATabClick) {
    ShowGen2Page(0);
    Retype(form->Edit7, QStringLiteral("01"));
    ASSERT_TRUE(form->Edit7->Focused());
    QTabBar *tabs = form->PageControl2->tabBar();
    // Clicks the centre of TabSheet9's tab. Because Edit7 holds only "01", TabSheet4 stays the
    // active page.
    const QPoint extended = tabs->tabRect(form->PageControl2->indexOf(form->TabSheet9)).center();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, extended);
    EXPECT_EQ(form->PageControl2->ActivePage(), form->TabSheet4);
    EXPECT_TRUE(form->Edit7->Focused());
    EXPECT_TRUE(form->Edit7->isVisible());

    // Typing "02" makes the text four characters, so the same click now switches to TabSheet9 and
    // Edit7 loses the focus.
    Type(form->Edit7, QStringLiteral("02"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, extended);
    EXPECT_EQ(form->PageControl2->ActivePage(), form->TabSheet9);
    EXPECT_FALSE(form->Edit7->Focused());
}

TEST_F(Gen2RulesTest, PasswordBoxesEnableTheirEditAndFocusIt) {
    ShowGen2Page(0);
    struct Pair {
        TCheckBox *box;
        TEdit *edit;
    } pairs[] = {{form->CheckBox7, form->Edit23}, {form->CheckBox6, form->Edit11}};
    for (const Pair &p : pairs) {
        // Checking a box enables its edit and moves the focus into it, so Retype below reaches the
        // right edit.
        p.box->SetChecked(true);
        QApplication::processEvents();
        EXPECT_TRUE(p.edit->Enabled());
        EXPECT_TRUE(p.edit->Focused());
        // Typing 65536 leaves "0" in the edit.
        Retype(p.edit, QStringLiteral("65536"));   // the password rule
        EXPECT_EQ(Text(p.edit), "0");
        Retype(p.edit, QStringLiteral("77"));
        // Unchecking disables the edit but keeps its text "77".
        p.box->SetChecked(false);
        EXPECT_FALSE(p.edit->Enabled());
        EXPECT_EQ(Text(p.edit), "77");
    }
}

TEST_F(Gen2RulesTest, AreaBoxesEnableTheirCountEdits) {
    // Each box enables only its own count edit: CheckBox9 controls Edit25 and CheckBox10 controls
    // Edit26. Unchecking CheckBox9 leaves Edit26 enabled and keeps Edit25's text "4".
    form->CheckBox9->SetChecked(true);
    form->CheckBox10->SetChecked(true);
    EXPECT_TRUE(form->Edit25->Enabled());
    EXPECT_TRUE(form->Edit26->Enabled());
    form->CheckBox9->SetChecked(false);
    EXPECT_FALSE(form->Edit25->Enabled());
    EXPECT_TRUE(form->Edit26->Enabled());
    EXPECT_EQ(Text(form->Edit25), "4");
    // "EPC" has no click rule: its count edit stays enabled.
    form->CheckBox8->SetChecked(false);
    EXPECT_TRUE(form->Edit24->Enabled());
}

TEST_F(Gen2RulesTest, EditsAndMemoTakeOnlyTheirKeys) {
    ShowGen2Page(0);
    // The length edit takes digits only: 'x' and the space are dropped, which leaves "123".
    Retype(form->Edit13, QStringLiteral("1x2 3"));
    EXPECT_EQ(Text(form->Edit13), "123");
    // Typing 300 leaves "8" in the address edit.
    Retype(form->Edit10, QStringLiteral("300"));   // the address rule
    EXPECT_EQ(Text(form->Edit10), "8");

    // Inner page 3 is the one that shows Memo6, so the keystrokes below reach it.
    ShowGen2Page(3);
    form->Memo6->Clear();
    // Lower-case hex letters are raised to upper case and 'z' is dropped. With Enter dropped as
    // well, the later "9" lands on the same line, which gives "0A1B9".
    Type(form->Memo6, QStringLiteral("0a1Bz"));
    QTest::keyClick(form->Memo6, Qt::Key_Return);   // Enter is dropped too
    Type(form->Memo6, QStringLiteral("9"));
    EXPECT_EQ(form->Memo6->Text().toStdString(), "0A1B9");
    EXPECT_TRUE(form->Memo7->ReadOnly());
}

TEST_F(Gen2RulesTest, PopupItemsClearTheirMemo) {
    // N3 belongs to Memo6's menu PopupMenu4 and N4 to Memo7's PopupMenu5; each clears only its own
    // memo.
    ASSERT_NE(form->N3, nullptr);
    ASSERT_NE(form->N4, nullptr);
    EXPECT_EQ(form->Memo6->PopupMenu(), form->PopupMenu4);
    EXPECT_EQ(form->Memo7->PopupMenu(), form->PopupMenu5);
    EXPECT_EQ(form->N3->Caption().toStdString(), "Clear Data");
    EXPECT_EQ(form->N4->Caption().toStdString(), "Clear Data");
    // Memo7 is given a line first, so that the click on N3 can be seen not to clear it.
    form->Memo7->Lines()->Add(QStringLiteral("0102"));

    form->N3->Click();
    EXPECT_EQ(form->Memo6->Lines()->Count(), 0);
    EXPECT_EQ(form->Memo7->Lines()->Count(), 1);
    form->N4->Click();
    EXPECT_EQ(form->Memo7->Lines()->Count(), 0);
}

}  // namespace
