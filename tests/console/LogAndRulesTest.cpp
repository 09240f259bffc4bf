// The result log, Clear Info, the hex renderers, the start steps and the shared input rules.
#include "ConsoleFixture.h"

#include <QPlainTextEdit>

using Names = std::vector<std::string>;

// Adds nothing to ConsoleFixture; its tests share the fixture's form, its log helpers and the
// recorded error boxes.
class LogTest : public ConsoleFixture {};

TEST_F(LogTest, LineHasNumberTimeAndMessage) {
    form->AddResultLine(QStringLiteral("hello  world"));
    const std::string line = LogLines().back();
    // The fixture's start leaves one line in the log, "Program Running... !", so the first added
    // line is numbered 2. The number is followed by a colon and two spaces.
    const std::string head = "2:  ";
    ASSERT_EQ(line.substr(0, head.size()), head);
    const std::string time = TimeToStr(Time()).toStdString();
    // The time is the locale's long time format; allow for a second ticking over.
    const std::string rest = line.substr(head.size());
    ASSERT_GE(rest.size(), 3u);
    // Three spaces separate the time from the message, and the message's own double space is kept
    // as it was passed.
    EXPECT_EQ(rest.substr(rest.size() - std::string("   hello  world").size()), "   hello  world");
    // Only the length of the time part is compared, so a clock tick between AddResultLine and
    // Time() does not change the result.
    EXPECT_EQ(rest.size(), time.size() + std::string("   hello  world").size());
    // Memo1's Tag holds the number the next line will get: two lines are present, so it reads 3.
    EXPECT_EQ(form->Memo1->Tag(), 3);
}

TEST_F(LogTest, NumberingRunsTo1000ThenTheNextMessageStartsAFreshLogAsLine1) {
    for (int i = 2; i <= 1000; ++i) form->AddResultLine(QStringLiteral("m") + QString::number(i));
    auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines.front().substr(0, 4), "1:  ");
    EXPECT_EQ(lines.back().substr(0, 7), "1000:  ");
    EXPECT_EQ(MessageOf(lines.back()), "m1000");
    // At 1001 the Tag is past the limit, so the next AddResultLine clears the log before writing.
    EXPECT_EQ(form->Memo1->Tag(), 1001);

    // The 1001st message is not lost: it is line 1 of a fresh log.
    form->AddResultLine(QStringLiteral("m1001"));
    lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 4), "1:  ");
    EXPECT_EQ(MessageOf(lines[0]), "m1001");
    // After the fresh start the Tag is 2 again, the same state as just after the fixture's start.
    EXPECT_EQ(form->Memo1->Tag(), 2);

    form->AddResultLine(QStringLiteral("next"));
    lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, 4), "2:  ");
    EXPECT_EQ(MessageOf(lines[1]), "next");
}

TEST_F(LogTest, ClearInfoOnResultRestartsNumbering) {
    form->AddResultLine(QStringLiteral("a"));
    // On the result page, Clear Info empties Memo1 and sets Tag to 1. The next line is therefore
    // numbered 1, not 2 as after the start.
    Click("BitBtn2");
    EXPECT_EQ(form->Memo1->Lines()->Count(), 0);
    EXPECT_EQ(form->Memo1->Tag(), 1);
    form->AddResultLine(QStringLiteral("b"));
    EXPECT_EQ(LogLines().at(0).substr(0, 4), "1:  ");
}

TEST_F(LogTest, ClearInfoOnTagEmptiesListAndLeavesLog) {
    form->ListView1->AddColumn(QStringLiteral("Tag ID"), 240);
    form->ListView1->Add(QStringLiteral("01  02  "), {QStringLiteral("1")});
    form->ListView1->Add(QStringLiteral("03  04  "), {QStringLiteral("4")});
    // Page 1 of PageControl4 makes Clear Info act on the tag list instead of the log.
    ChoosePage(form->PageControl4, 1);
    Click("BitBtn2");
    EXPECT_EQ(form->ListView1->Count(), 0);
    EXPECT_EQ(Panel(2), "Tag Count：0");
    EXPECT_EQ(Messages(), Names{"Program Running... !"});
    // The log is untouched: the start line is still there and the Tag still reads 2.
    EXPECT_EQ(form->Memo1->Tag(), 2);
}

// ByteToHex gives two uppercase, zero-padded digits. BytesToHex reads only the given count of
// bytes, so a count of 2 ignores the third byte. With the flag set, each byte is followed by two
// spaces; a count of 0 or below gives an empty string.
TEST(HexText, Renderers) {
    const uint8_t bytes[] = {0x0A, 0xFF, 0x00};
    EXPECT_EQ(TForm1::ByteToHex(0x0A).toStdString(), "0A");
    EXPECT_EQ(TForm1::ByteToHex(0xF0).toStdString(), "F0");
    EXPECT_EQ(TForm1::BytesToHex(bytes, 2, true).toStdString(), "0A  FF  ");
    EXPECT_EQ(TForm1::BytesToHex(bytes, 2, false).toStdString(), "0AFF");
    EXPECT_EQ(TForm1::BytesToHex(bytes, 3, false).toStdString(), "0AFF00");
    EXPECT_EQ(TForm1::BytesToHex(bytes, 0, true).toStdString(), "");
    EXPECT_EQ(TForm1::BytesToHex(bytes, -3, true).toStdString(), "");
}

// Controls made in code rather than in the layout carry their designer names too.
TEST_F(LogTest, ControlsMadeInCodeAreFoundByTheirNames) {
    const std::vector<std::pair<const char *, QObject *>> made{
        {"Timer1", form->Timer1},         {"Timer3", form->Timer3},         {"Timer4", form->Timer4},
        {"Timer6", form->Timer6},         {"Timer7", form->Timer7},         {"SaveDialog1", form->SaveDialog1},
        {"OpenDialog1", form->OpenDialog1}, {"PopupMenu1", form->PopupMenu1}, {"PopupMenu2", form->PopupMenu2},
        {"PopupMenu3", form->PopupMenu3}, {"PopupMenu4", form->PopupMenu4}, {"PopupMenu5", form->PopupMenu5},
        {"PopupMenu6", form->PopupMenu6},
    };
    for (const auto &[name, control] : made) {
        // ASSERT stops the loop at a null pointer, before findChild's result is compared against
        // it.
        ASSERT_NE(control, nullptr) << name;
        // findChild searches the form's children by object name, so each control needs its
        // designer name set and must be parented to the form.
        EXPECT_EQ(form->findChild<QObject *>(QString::fromLatin1(name)), control) << name;
    }
}

// The start steps for the page controls, on the pages' own controls.
TEST_F(LogTest, ShowPreparesThePageControls) {
    TComboBox *isoData = form->ComboBox13;
    TMemo *isoIn = form->Memo4, *isoOut = form->Memo5, *gen2In = form->Memo6, *gen2Out = form->Memo7;
    // The controls are emptied or dirtied, and each page control is moved off page 0, so every
    // effect of FormShow can be seen.
    isoData->Items()->Clear();
    isoIn->Lines()->Clear();
    gen2In->Lines()->Clear();
    isoOut->Lines()->Add(QStringLiteral("old"));
    gen2Out->Lines()->Add(QStringLiteral("old"));
    ChoosePage(form->PageControl1, 1);
    ChoosePage(form->PageControl2, 2);
    ChoosePage(form->PageControl4, 1);
    // With the record cleared, the last check proves that FormShow makes no library call.
    fake::ClearCalls();

    form->FormShow(form.get());

    // The combo holds one two-digit hex item per byte value, and item i is i in hex: item 171 is
    // AB.
    ASSERT_EQ(isoData->Items()->Count(), 256);
    EXPECT_EQ(isoData->Items()->Strings(0).toStdString(), "00");
    EXPECT_EQ(isoData->Items()->Strings(171).toStdString(), "AB");
    EXPECT_EQ(isoData->Items()->Strings(255).toStdString(), "FF");
    EXPECT_EQ(isoData->ItemIndex(), 0);
    ASSERT_EQ(isoIn->Lines()->Count(), 1);
    const QString iso = isoIn->Lines()->Strings(0);
    // The 432 characters are 216 bytes counting up from 01, and 216 is 0xD8, the last byte.
    EXPECT_EQ(iso.size(), 432);
    EXPECT_TRUE(iso.startsWith(QLatin1String("010203")));
    EXPECT_TRUE(iso.endsWith(QLatin1String("D6D7D8")));
    ASSERT_EQ(gen2In->Lines()->Count(), 1);
    // Twelve bytes, 01 to 0C, which is six words.
    EXPECT_EQ(gen2In->Lines()->Strings(0).toStdString(), "0102030405060708090A0B0C");
    EXPECT_EQ(isoOut->Lines()->Count(), 0);
    EXPECT_EQ(gen2Out->Lines()->Count(), 0);
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(form->PageControl2->ActivePageIndex(), 0);
    EXPECT_EQ(form->PageControl4->ActivePageIndex(), 0);
    EXPECT_TRUE(form->BitBtn8->Visible());
    EXPECT_EQ(LastMessage(), "Program Running... !");
    EXPECT_TRUE(fake::Calls().empty());
}

// The shared input rules, on edits and memos of the test's own bound like the pages bind theirs.
class InputRuleTest : public ConsoleFixture {
protected:
    // The range edit gets Edit1's key filter and Edit1's change rule. The password edit gets the
    // same key filter but Edit17's change rule. The memo gets Memo4's hex key filter. All three
    // are shown because the tests type into them with key events.
    void SetUp() override {
        ConsoleFixture::SetUp();
        rangeEdit = new TEdit(form->TabSheet11);
        rangeEdit->OnKeyPress = std::bind_front(&TForm1::Edit1KeyPress, form.get());
        rangeEdit->OnChange = std::bind_front(&TForm1::Edit1Change, form.get());
        passwordEdit = new TEdit(form->TabSheet11);
        passwordEdit->OnKeyPress = std::bind_front(&TForm1::Edit1KeyPress, form.get());
        passwordEdit->OnChange = std::bind_front(&TForm1::Edit17Change, form.get());
        hexMemo = new TMemo(form->TabSheet11);
        hexMemo->OnKeyPress = std::bind_front(&TForm1::Memo4KeyPress, form.get());
        for (QWidget *w : std::initializer_list<QWidget *>{rangeEdit, passwordEdit, hexMemo}) w->show();
    }
    // Parented to TabSheet11, which deletes them with the form; the fixture never deletes them
    // itself.
    TEdit *rangeEdit = nullptr;
    TEdit *passwordEdit = nullptr;
    TMemo *hexMemo = nullptr;
};

TEST_F(InputRuleTest, RangeEditTyping) {
    struct Case {
        QString typed;
        std::string text;
    };
    // The change rule runs after every key. For "300", "3" and "30" are kept, then 300 exceeds 256
    // and the text becomes "8".
    const Case cases[] = {
        {"300", "8"},     // 3, 30, then 300 is above 256
        {"256", "256"},
        {"257", "8"},
        {"2x5", "25"},    // letters are dropped
        {"-1 .", "1"},
        {"0", "0"},
    };
    for (const Case &c : cases) {
        rangeEdit->SetText(QStringLiteral("1"));
        Retype(rangeEdit, c.typed);
        EXPECT_EQ(rangeEdit->Text().toStdString(), c.text) << c.typed.toStdString();
    }
    // Every text in the cases converts to a number, so no error box appears.
    EXPECT_TRUE(errors.empty());
}

TEST_F(InputRuleTest, RangeEditProgramTextAndEmptying) {
    // SetText fires OnChange as well, so the rule rewrites 999 to "8" without any key press.
    rangeEdit->SetText(QStringLiteral("999"));   // the rule runs on the program's own text too
    EXPECT_EQ(rangeEdit->Text().toStdString(), "8");
    rangeEdit->SetText(QStringLiteral("12"));
    Retype(rangeEdit, QString());                // emptied: "8", no error box
    EXPECT_EQ(rangeEdit->Text().toStdString(), "8");
    EXPECT_TRUE(errors.empty());
}

TEST_F(InputRuleTest, ControlCharactersAreDropped) {
    rangeEdit->SetText(QStringLiteral("12"));
    // The edit needs focus for QTest's key clicks to act on its selection and caret.
    rangeEdit->setFocus();
    rangeEdit->selectAll();
    QTest::keyClick(rangeEdit, Qt::Key_X, Qt::ControlModifier);   // cut does nothing
    EXPECT_EQ(rangeEdit->Text().toStdString(), "12");
    // End puts the caret after "12", so Backspace removes the "2".
    QTest::keyClick(rangeEdit, Qt::Key_End);
    QTest::keyClick(rangeEdit, Qt::Key_Backspace);                 // backspace passes
    EXPECT_EQ(rangeEdit->Text().toStdString(), "1");
}

TEST_F(InputRuleTest, PasswordEditTyping) {
    struct Case {
        QString typed;
        std::string text;
    };
    // Above 65535 the password rule sets the text to "0". "99999" passes as "9999" and only its
    // fifth key crosses the limit.
    const Case cases[] = {{"65536", "0"}, {"65535", "65535"}, {"9721", "9721"}, {"99999", "0"}};
    for (const Case &c : cases) {
        passwordEdit->SetText(QStringLiteral("1"));
        Retype(passwordEdit, c.typed);
        EXPECT_EQ(passwordEdit->Text().toStdString(), c.text) << c.typed.toStdString();
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(InputRuleTest, EmptiedPasswordEditShowsTheConversionError) {
    passwordEdit->SetText(QStringLiteral("42"));
    Retype(passwordEdit, QString());
    // Unlike the range edit, the emptied password edit is not refilled; its change rule converts
    // the empty text and shows the conversion error.
    EXPECT_EQ(passwordEdit->Text().toStdString(), "");   // the text stays empty
    EXPECT_EQ(errors, (std::vector<std::string>{"'' is not a valid integer value"}));
}

TEST_F(InputRuleTest, HexMemoKeys) {
    // The key filter keeps hex digits and uppercases letters. Space, g, -, Z and Enter are
    // dropped, so the typed text becomes 0 A F 9 B.
    Type(hexMemo, QStringLiteral("0aF9 g-bZ"));
    QTest::keyClick(hexMemo, Qt::Key_Return);   // Enter is dropped too
    EXPECT_EQ(hexMemo->Text().toStdString(), "0AF9B");
    // Backspace is let through by the filter and removes the last kept character.
    QTest::keyClick(hexMemo, Qt::Key_Backspace);
    EXPECT_EQ(hexMemo->Text().toStdString(), "0AF9");
}
