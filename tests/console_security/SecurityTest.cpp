// The "Security Function" tab against the recording fake: its start state, the arguments and log
// lines of each operation, the lock payload, the EAS poll and the keys that may and may not
// reach "Kill".
#include "ConsoleFixture.h"

#include <cstring>

namespace {

using Args = std::vector<int64_t>;
using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::string>;

// The fake copies a query's answer bytes into the caller's 32-bit value as they are.
Bytes ValueBytes(uint32_t value) {
    // The bytes are laid out in this machine's own order, so when the fake copies them back into a
    // 32-bit value it rebuilds the same number; for example, 0xFFFFFFFF stays all ones and later
    // reads as -1 once treated as signed.
    Bytes b(sizeof value);
    std::memcpy(b.data(), &value, sizeof value);
    return b;
}

// Adds no link of its own: tests built on it see the tab before any Connect, so the operation
// buttons start disabled and calls go out on handle 0.
class SecurityTest : public ConsoleFixture {
protected:
    // Page index 1 of both page controls reaches the "Security Function" tab. Processing events
    // lets the widgets become visible before focus or key tests rely on them, and the check on
    // Lock's button stops at once if the wrong page was shown.
    void ShowTab() {
        form->PageControl1->SetActivePageIndex(1);
        form->PageControl2->SetActivePageIndex(1);
        QApplication::processEvents();
        ASSERT_TRUE(form->BitBtn29->isVisible());
    }
    // Tests pass four different values, such as 11, 22, 33 and 44, so each argument of a recorded
    // call shows which edit it was taken from.
    void SetPasswords(const char *e17, const char *e19, const char *e20, const char *e21) {
        form->Edit17->SetText(QString::fromLatin1(e17));
        form->Edit19->SetText(QString::fromLatin1(e19));
        form->Edit20->SetText(QString::fromLatin1(e20));
        form->Edit21->SetText(QString::fromLatin1(e21));
    }
    // Looks the edit up by its object name, so tables can name edits as plain strings.
    std::string Text(const char *edit) { return Get<TEdit>(edit)->Text().toStdString(); }
};

// Connects and shows the tab before every test. It then records the log length, so that Connect's
// own lines are not counted as the test's.
class LinkedSecurityTest : public SecurityTest {
protected:
    void SetUp() override {
        SecurityTest::SetUp();
        Connect();
        ShowTab();
        linesBefore = Messages().size();
    }
    // The log only grows within a test, so this difference counts exactly the lines the test body
    // added.
    size_t NewLines() const { return Messages().size() - linesBefore; }
    size_t linesBefore = 0;
};

// ---- layout and link ----

TEST_F(SecurityTest, TabHoldsItsControlsInTheirStartState) {
    // Index 1 here is the same index ShowTab selects.
    EXPECT_EQ(form->PageControl2->Pages(1), form->TabSheet5);
    EXPECT_EQ(form->TabSheet5->Caption().toStdString(), "Security Function");

    // Captions are compared exactly, the double space in "Kill  Password" included.
    struct Group {
        TGroupBox *box;
        const char *caption;
    } groups[] = {{form->GroupBox14, "Access Password"},
                  {form->GroupBox15, "Kill  Password"},
                  {form->GroupBox13, "EAS Function"},
                  {form->GroupBox10, "LOCK Operation"}};
    for (const Group &g : groups) {
        EXPECT_EQ(g.box->Caption().toStdString(), g.caption);
        EXPECT_EQ(g.box->parentWidget(), form->TabSheet5) << g.caption;
    }

    // Each edit must sit in its group with its start text. Edit19 and Edit21 start at 9721, which
    // is the password later calls take before anything is typed.
    struct Edit {
        TEdit *edit;
        TGroupBox *group;
        const char *text;
        const char *label;
    } edits[] = {{form->Edit17, form->GroupBox14, "0", "Old Password"},
                 {form->Edit19, form->GroupBox14, "9721", "New Password"},
                 {form->Edit20, form->GroupBox15, "0", "Access Password"},
                 {form->Edit21, form->GroupBox15, "9721", "Kill   Password"}};
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.edit->objectName().toStdString());
        EXPECT_EQ(e.edit->Text().toStdString(), e.text);
        EXPECT_TRUE(e.edit->Enabled());
        EXPECT_EQ(e.edit->parentWidget(), e.group);
        // 32767 is QLineEdit's default maximum length, so the edits set no limit of their own.
        EXPECT_EQ(e.edit->maxLength(), 32767) << "no length limit";
        // The label beside the edit: the group's label on the same row.
        bool labelled = false;
        for (TLabel *label : e.group->findChildren<TLabel *>())
            if (label->Caption() == QString::fromLatin1(e.label) && label->y() == e.edit->y()) labelled = true;
        EXPECT_TRUE(labelled) << e.label;
    }

    // Every operation button except Lock starts disabled, because the tab is checked before any
    // link exists.
    struct Button {
        const char *name;
        TGroupBox *group;
        const char *caption;
        TBitBtnKind kind;
        bool enabled;
    } buttons[] = {{"BitBtn22", form->GroupBox14, "Set", bkOK, false},
                   {"BitBtn24", form->GroupBox14, "Get", bkOK, false},
                   {"BitBtn23", form->GroupBox15, "Set", bkOK, false},
                   {"BitBtn25", form->GroupBox15, "Get", bkOK, false},
                   {"BitBtn27", form->GroupBox15, "Kill", bkOK, false},
                   {"BitBtn21", form->GroupBox13, "Set", bkOK, false},
                   {"BitBtn20", form->GroupBox13, "Start", bkOK, false},
                   {"BitBtn29", form->GroupBox10, "Lock", bkNo, true}};
    for (const Button &b : buttons) {
        SCOPED_TRACE(b.name);
        auto *button = Get<TBitBtn>(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Caption().toStdString(), b.caption);
        EXPECT_EQ(button->Kind(), b.kind);
        EXPECT_EQ(button->Enabled(), b.enabled);
        EXPECT_EQ(button->parentWidget(), b.group);
        EXPECT_FALSE(button->icon().isNull()) << "the kind's glyph";
    }
    // Kill shows the OK glyph but is no default button; Lock is the tab's cancel button.
    EXPECT_FALSE(form->BitBtn27->Default());
    EXPECT_TRUE(form->BitBtn29->Cancel());
    // Tag 0 marks the poll as stopped; the poll test expects 1 while it runs.
    EXPECT_EQ(form->BitBtn20->Tag(), 0);

    EXPECT_EQ(form->RadioButton7->Caption().toStdString(), "Set  EAS");
    EXPECT_TRUE(form->RadioButton7->Checked());
    EXPECT_EQ(form->RadioButton8->Caption().toStdString(), "Reset  EAS");
    EXPECT_FALSE(form->RadioButton8->Checked());

    // The three arrays share an order, Kill, Access, EPC, TID, User, which is also the order of
    // the byte pairs in the lock payload.
    TCheckBox *boxes[] = {form->CheckBox1, form->CheckBox2, form->CheckBox3, form->CheckBox4, form->CheckBox5};
    TComboBox *combos[] = {form->ComboBox6, form->ComboBox7, form->ComboBox8, form->ComboBox9,
                                 form->ComboBox10};
    const char *areas[] = {"Kill", "Access", "EPC", "TID", "User"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(areas[i]);
        EXPECT_EQ(boxes[i]->Caption().toStdString(), areas[i]);
        EXPECT_FALSE(boxes[i]->Checked());
        EXPECT_EQ(combos[i]->Items()->ToStringList(),
                  (QStringList{"unlocked", "never locked", "locked in open state", "fully locked"}));
        EXPECT_EQ(combos[i]->ItemIndex(), 0);
        // Each combo stays disabled until its box is checked; the payload test checks that the two
        // always match.
        EXPECT_FALSE(combos[i]->Enabled());
        EXPECT_FALSE(combos[i]->isEditable());
    }

    // The 50 ms interval is the tick the poll tests count with when they wait 120 or 150 ms.
    ASSERT_NE(form->Timer6, nullptr);
    EXPECT_EQ(form->Timer6->Interval(), 50);
    EXPECT_FALSE(form->Timer6->Enabled());
}

// Connect enables the seven bound buttons and Button2 disables them again. Lock is outside that
// set and stays enabled either way.
TEST_F(SecurityTest, LinkSwitchesEveryOperationButtonButLock) {
    const char *bound[] = {"BitBtn22", "BitBtn24", "BitBtn23", "BitBtn25", "BitBtn27", "BitBtn21", "BitBtn20"};
    Connect();
    for (const char *name : bound) EXPECT_TRUE(Get<TButton>(name)->Enabled()) << name;
    EXPECT_TRUE(form->BitBtn29->Enabled());
    Click("Button2");
    for (const char *name : bound) EXPECT_FALSE(Get<TButton>(name)->Enabled()) << name;
    EXPECT_TRUE(form->BitBtn29->Enabled());
}

// Without a link the handle is 0, and the password is 9721, Edit19's start text, followed by the
// fixed tail 1, 0, 1. The pushed failure status adds no log line.
TEST_F(SecurityTest, LockWithoutALinkCallsWithHandleZeroAndLogsOnlySuccess) {
    const size_t before = Messages().size();
    fake::PushStatus("Gen2LockTag", READER_ERR_HANDLE);
    Click("BitBtn29");
    ASSERT_EQ(fake::CallsOf("Gen2LockTag").size(), 1u);
    EXPECT_EQ(fake::CallsOf("Gen2LockTag")[0].args, (Args{0, 9721, 1, 0, 1}));
    EXPECT_EQ(Messages().size(), before);
}

// Typing drops every character that is not a digit, so "6a5-5 .35" keeps 65535, the largest
// allowed value. A value just past it, 65536, is replaced by 0.
TEST_F(SecurityTest, PasswordEditsTakeDigitsOnlyAndCapAt65535) {
    for (const char *name : {"Edit17", "Edit19", "Edit20", "Edit21"}) {
        SCOPED_TRACE(name);
        auto *edit = Get<TEdit>(name);
        Retype(edit, QStringLiteral("6a5-5 .35"));
        EXPECT_EQ(Text(name), "65535");
        Retype(edit, QStringLiteral("65536"));
        EXPECT_EQ(Text(name), "0");
    }
    EXPECT_TRUE(errors.empty());
}

// ---- operations ----

TEST_F(LinkedSecurityTest, EachPasswordOperationPassesItsEditsAndLogsOnlySuccess) {
    // With edits 11, 22, 33 and 44: Set Access passes Edit17 then Edit19, Get Access passes
    // Edit17, Set Kill passes Edit20 then Edit21, Get Kill passes Edit20, and Kill passes Edit21.
    struct Row {
        const char *button;
        const char *fn;
        Args args;   // handle, passwords, then the call tail 1, 0 and a scratch area
        const char *line;
    } rows[] = {
        {"BitBtn22", "Gen2SetAccessPassword", {1, 11, 22, 1, 0, 1}, "Edit Access Password Successfully !"},
        {"BitBtn24", "Gen2GetAccessPassword", {1, 11, 1, 0, 1}, "Query Access Password Successfully !"},
        {"BitBtn23", "Gen2SetKillPassword", {1, 33, 44, 1, 0, 1}, "Edit Kill Password Successfully !"},
        {"BitBtn25", "Gen2GetKillPassword", {1, 33, 1, 0, 1}, "Query Kill Password Successfully !"},
        {"BitBtn27", "Gen2KillTag", {1, 44, 1, 0, 1}, "Kill Tag Successfully !"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.button);
        SetPasswords("11", "22", "33", "44");
        // Clearing first means Calls() holds only this click's call, so the count of one is exact.
        fake::ClearCalls();
        const size_t before = Messages().size();
        Click(row.button);
        EXPECT_EQ(fake::Names(), Names{row.fn});
        ASSERT_EQ(fake::Calls().size(), 1u);
        EXPECT_EQ(fake::Calls()[0].args, row.args);
        EXPECT_EQ(Messages().size(), before + 1);
        EXPECT_EQ(LastMessage(), row.line);

        // A failure logs nothing and leaves every edit as it was, even with a value handed back.
        SetPasswords("11", "22", "33", "44");
        // The failure still hands back the bytes of 1234. The edits must read "11223344"
        // afterwards, which shows a failed query writes nothing into its target edit.
        fake::Push(row.fn, {READER_ERR_DEVICE | 5, ValueBytes(1234), -1});
        Click(row.button);
        EXPECT_EQ(Messages().size(), before + 1);
        EXPECT_EQ(Text("Edit17") + Text("Edit19") + Text("Edit20") + Text("Edit21"), "11223344");
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(LinkedSecurityTest, QueriedPasswordShowsAsSignedDecimalThenTheRangeRuleRuns) {
    struct Query {
        const char *get, *fn, *target, *set, *setFn;
    } queries[] = {{"BitBtn24", "Gen2GetAccessPassword", "Edit19", "BitBtn22", "Gen2SetAccessPassword"},
                   {"BitBtn25", "Gen2GetKillPassword", "Edit21", "BitBtn23", "Gen2SetKillPassword"}};
    // The queried 32 bits are shown as a signed decimal, and then the range rule runs on that
    // text. So 65536 and 70000 become "0", while 0x80000001 and 0xFFFFFFFF stay as "-2147483647"
    // and "-1".
    struct Value {
        uint32_t value;
        const char *text;
    } values[] = {{9721, "9721"},       {65535, "65535"},        {65536, "0"},
                  {70000, "0"},         {0x80000001u, "-2147483647"}, {0xFFFFFFFFu, "-1"}};
    for (const Query &q : queries) {
        for (const Value &v : values) {
            SCOPED_TRACE(std::string(q.get) + " " + v.text);
            fake::Push(q.fn, {0, ValueBytes(v.value), -1});
            Click(q.get);
            EXPECT_EQ(Text(q.target), v.text);
            EXPECT_EQ(LastMessage(), std::string(q.fn) == "Gen2GetAccessPassword" ? "Query Access Password Successfully !"
                                                                                 : "Query Kill Password Successfully !");
            // What the edit shows is what "Set" passes back: the same 32 bits for a negative text.
            fake::ClearCalls();
            Click(q.set);
            ASSERT_EQ(fake::CallsOf(q.setFn).size(), 1u);
            // Argument 2 of a Set call is the new password. A "0" row sends 0, and any other row
            // sends the original 32 bits; for example, "-1" goes back as 0xFFFFFFFF.
            const uint32_t shown = std::string(v.text) == "0" ? 0 : v.value;
            EXPECT_EQ(fake::CallsOf(q.setFn)[0].args[2], int64_t(shown));
        }
    }
    // Kill takes the queried kill password as it stands.
    fake::Push("Gen2GetKillPassword", {0, ValueBytes(0x80000001u), -1});
    Click("BitBtn25");
    fake::ClearCalls();
    Click("BitBtn27");
    ASSERT_EQ(fake::CallsOf("Gen2KillTag").size(), 1u);
    EXPECT_EQ(fake::CallsOf("Gen2KillTag")[0].args[1], int64_t(0x80000001u));
    EXPECT_TRUE(errors.empty());
}

// EAS passes handle 1, then Edit19's 2, then 1 for "Set EAS" or 0 for "Reset EAS", then the tail
// 1, 0, 1.
TEST_F(LinkedSecurityTest, EasAndLockTakeTheNewPasswordEdit) {
    SetPasswords("1", "2", "3", "4");
    Click("BitBtn21");
    ASSERT_EQ(fake::CallsOf("Gen2ChangeEAS").size(), 1u);
    EXPECT_EQ(fake::CallsOf("Gen2ChangeEAS")[0].args, (Args{1, 2, 1, 1, 0, 1}));
    EXPECT_EQ(LastMessage(), "Edit EAS Flag Successfully ! ");

    form->RadioButton8->SetChecked(true);
    fake::PushStatus("Gen2ChangeEAS", READER_ERR_DEVICE | 5);
    Click("BitBtn21");
    ASSERT_EQ(fake::CallsOf("Gen2ChangeEAS").size(), 2u);
    EXPECT_EQ(fake::CallsOf("Gen2ChangeEAS")[1].args, (Args{1, 2, 0, 1, 0, 1}));
    // Unlike the password operations and Lock, a failed EAS change does write a line.
    EXPECT_EQ(LastMessage(), "Edit EAS Flag Failedly ! ");

    Click("BitBtn29");
    ASSERT_EQ(fake::CallsOf("Gen2LockTag").size(), 1u);
    EXPECT_EQ(fake::CallsOf("Gen2LockTag")[0].args, (Args{1, 2, 1, 0, 1}));
    EXPECT_EQ(LastMessage(), "Lock Tag Successfully !");
    // A failed Lock adds no line, as the count check below shows.
    fake::PushStatus("Gen2LockTag", READER_ERR_DEVICE | 5);
    const size_t before = Messages().size();
    Click("BitBtn29");
    EXPECT_EQ(Messages().size(), before);
}

// Emptying Edit19 raises the conversion error at once. After that, each button that reads Edit19
// (Set Access, EAS and Lock) raises it again and makes no call, so the fake records nothing and
// the log gains no line.
TEST_F(LinkedSecurityTest, EmptiedPasswordEditRaisesTheConversionErrorAndMakesNoCall) {
    Retype(form->Edit19, QString());
    EXPECT_EQ(errors, std::vector<std::string>{"'' is not a valid integer value"}) << "the range rule's own error";
    errors.clear();
    fake::ClearCalls();
    for (const char *button : {"BitBtn22", "BitBtn21", "BitBtn29"}) {
        SCOPED_TRACE(button);
        Click(button);
        EXPECT_EQ(errors, std::vector<std::string>{"'' is not a valid integer value"});
        errors.clear();
    }
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_EQ(NewLines(), 0u);
}

// ---- the lock payload ----

struct LockStep {
    // Box is counted from 1 and indexes both the box and the combo arrays after subtracting one.
    int box;       // 1 Kill .. 5 User
    bool checked;
    int action;    // the combo's item to choose after the box, or -1 to leave it
};

// The payload is two bytes per area in Kill to User order. A checked area sends 3 and then its
// combo item, and an unchecked one sends 0, 0. For example, the EPC area at "fully locked" gives
// bytes 4 and 5 as 3, 3.
struct LockRow {
    const char *name;
    std::vector<LockStep> steps;
    Bytes payload;
};

// Lets the test framework print a row by its name instead of its raw bytes.
void PrintTo(const LockRow &r, std::ostream *os) { *os << r.name; }

class LockPayloadTest : public LinkedSecurityTest, public testing::WithParamInterface<LockRow> {};

TEST_P(LockPayloadTest, BoxesAndCombosGiveTheTenBytes) {
    TCheckBox *boxes[] = {form->CheckBox1, form->CheckBox2, form->CheckBox3, form->CheckBox4, form->CheckBox5};
    TComboBox *combos[] = {form->ComboBox6, form->ComboBox7, form->ComboBox8, form->ComboBox9, form->ComboBox10};
    // Steps apply in order, so unchecking a box after choosing an item tests whether that item is
    // kept for later.
    for (const LockStep &s : GetParam().steps) {
        boxes[s.box - 1]->SetChecked(s.checked);
        if (s.action >= 0) Choose(combos[s.box - 1], s.action);
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(combos[i]->Enabled(), boxes[i]->Checked()) << "area " << i + 1;
    Click("BitBtn29");
    const auto calls = fake::CallsOf("Gen2LockTag");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].data, GetParam().payload);
    EXPECT_EQ(LastMessage(), "Lock Tag Successfully !");
}

// The instantiation names each test by its row's name field.
INSTANTIATE_TEST_SUITE_P(
    Table, LockPayloadTest,
    testing::Values(LockRow{"NoneChecked", {}, Bytes(10, 0)},
                    LockRow{"EpcOnlyFullyLocked", {{3, true, 3}}, {0, 0, 0, 0, 3, 3, 0, 0, 0, 0}},
                    LockRow{"AllFive", {{1, true, 0}, {2, true, 1}, {3, true, 2}, {4, true, 3}, {5, true, 1}},
                            {3, 0, 3, 1, 3, 2, 3, 3, 3, 1}},
                    LockRow{"UncheckedAreaSendsZerosButKeepsItsItem", {{3, true, 2}, {5, true, 3}, {3, false, -1}},
                            {0, 0, 0, 0, 0, 0, 0, 0, 3, 3}},
                    LockRow{"CheckedAgainTheKeptItemReturns", {{3, true, 2}, {3, false, -1}, {3, true, -1}},
                            {0, 0, 0, 0, 3, 2, 0, 0, 0, 0}}),
    [](const auto &p) { return std::string(p.param.name); });

// ---- the EAS alarm poll ----

TEST_F(LinkedSecurityTest, StartPollsTheAlarmUnseenAndStartAgainStops) {
    // Start turns the caption to "Stop", sets Tag 1 and enables the timer. Every poll call carries
    // only the handle, 1.
    Click("BitBtn20");
    EXPECT_EQ(form->BitBtn20->Caption().toStdString(), "Stop");
    EXPECT_EQ(form->BitBtn20->Tag(), 1);
    EXPECT_TRUE(form->Timer6->Enabled());
    ASSERT_TRUE(WaitFor([] { return fake::CallsOf("Gen2EASAlarm").size() >= 3; }));
    for (const auto &c : fake::CallsOf("Gen2EASAlarm")) EXPECT_EQ(c.args, Args{1});

    // Disconnect leaves it running, with its button disabled, until the next Connect.
    fake::PushStatus("Gen2EASAlarm", READER_ERR_HANDLE);
    Click("Button2");
    EXPECT_FALSE(form->BitBtn20->Enabled());
    const size_t running = fake::CallsOf("Gen2EASAlarm").size();
    ASSERT_TRUE(WaitFor([&] { return fake::CallsOf("Gen2EASAlarm").size() > running + 1; }));
    Click("Button1");
    EXPECT_EQ(form->BitBtn20->Caption().toStdString(), "Stop");

    // A second click stops the poll: the caption goes back to "Start", Tag returns to 0 and the
    // timer is disabled.
    Click("BitBtn20");
    EXPECT_EQ(form->BitBtn20->Caption().toStdString(), "Start");
    EXPECT_EQ(form->BitBtn20->Tag(), 0);
    EXPECT_FALSE(form->Timer6->Enabled());
    const size_t stopped = fake::CallsOf("Gen2EASAlarm").size();
    QTest::qWait(150);   // three ticks of the 50 ms poll, had it gone on
    EXPECT_EQ(fake::CallsOf("Gen2EASAlarm").size(), stopped);
    // Connect's own lines aside, the poll wrote nothing.
    for (const auto &m : Messages()) EXPECT_EQ(m.find("EAS"), std::string::npos) << m;
    EXPECT_TRUE(errors.empty());
}

// ---- keys ----

struct KeyRow {
    const char *name;
    const char *focus;
    Qt::Key key;
    const char *fn;   // the one call the key makes
};

void PrintTo(const KeyRow &r, std::ostream *os) { *os << r.name; }

class SecurityKeysTest : public LinkedSecurityTest, public testing::WithParamInterface<KeyRow> {};

// Each key must make exactly one call, the named one. Enter in a Kill-group edit sets the kill
// password and never calls Gen2KillTag, and Escape reaches Lock through its cancel role.
TEST_P(SecurityKeysTest, KeyRunsItsGroupsOperationAndNeverKillsUnasked) {
    // A kill password set, as when Enter would do the most harm.
    form->Edit21->SetText(QStringLiteral("9721"));
    fake::ClearCalls();
    Press(Get(GetParam().focus), GetParam().key);
    EXPECT_EQ(fake::Names(), Names{GetParam().fn});
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SecurityKeysTest,
    testing::Values(KeyRow{"EnterInOldPassword", "Edit17", Qt::Key_Return, "Gen2SetAccessPassword"},
                    KeyRow{"EnterInNewPassword", "Edit19", Qt::Key_Return, "Gen2SetAccessPassword"},
                    KeyRow{"EnterInKillGroupAccessPassword", "Edit20", Qt::Key_Return, "Gen2SetKillPassword"},
                    KeyRow{"EnterInKillPassword", "Edit21", Qt::Key_Return, "Gen2SetKillPassword"},
                    KeyRow{"KeypadEnterInKillPassword", "Edit21", Qt::Key_Enter, "Gen2SetKillPassword"},
                    KeyRow{"EnterOnAnEasChoice", "RadioButton8", Qt::Key_Return, "Gen2ChangeEAS"},
                    KeyRow{"EnterOnFocusedGet", "BitBtn25", Qt::Key_Return, "Gen2GetKillPassword"},
                    KeyRow{"EnterOnFocusedKill", "BitBtn27", Qt::Key_Return, "Gen2KillTag"},
                    KeyRow{"SpaceOnFocusedKill", "BitBtn27", Qt::Key_Space, "Gen2KillTag"},
                    KeyRow{"EscapeInAPasswordEditLocks", "Edit21", Qt::Key_Escape, "Gen2LockTag"},
                    KeyRow{"EscapeOnKillLocks", "BitBtn27", Qt::Key_Escape, "Gen2LockTag"}),
    [](const auto &p) { return std::string(p.param.name); });

// Enter where no group names a default: some "Set" or "Get" of the tab, never Kill.
TEST_F(LinkedSecurityTest, EnterOnTheLockAreasNeverKills) {
    // Checking CheckBox1 enables ComboBox6, so that combo can take the key.
    form->CheckBox1->SetChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{form->CheckBox3, form->ComboBox6, form->RadioButton7}) {
        SCOPED_TRACE(w->objectName().toStdString());
        fake::ClearCalls();
        Press(w, Qt::Key_Return);
        EXPECT_EQ(fake::Calls().size(), 1u);
        EXPECT_TRUE(fake::CallsOf("Gen2KillTag").empty());
    }
}

// Enter on a control that no group gives a default (the lock areas) queries the access password
// and does nothing else: an operator confirming a lock choice writes, locks and kills nothing.
class SecurityEnterTest : public LinkedSecurityTest, public testing::WithParamInterface<const char *> {};

// All five boxes are checked so the combos are enabled and can hold focus. The arguments {1, 11,
// 1, 0, 1} show that Edit17 was read, and the fake's 4321 lands in Edit19. Focus stays on the
// pressed control.
TEST_P(SecurityEnterTest, EnterOutsideTheGroupDefaultsQueriesTheAccessPassword) {
    SetPasswords("11", "22", "33", "9721");
    for (TCheckBox *box : {form->CheckBox1, form->CheckBox2, form->CheckBox3, form->CheckBox4, form->CheckBox5})
        box->SetChecked(true);
    Choose(form->ComboBox8, 3);
    fake::ClearCalls();
    fake::Push("Gen2GetAccessPassword", {0, ValueBytes(4321), -1});
    const size_t before = Messages().size();
    QWidget *focus = Get(GetParam());
    Press(focus, Qt::Key_Return);
    ASSERT_TRUE(focus->hasFocus());
    EXPECT_EQ(fake::Names(), Names{"Gen2GetAccessPassword"});
    ASSERT_EQ(fake::Calls().size(), 1u);
    EXPECT_EQ(fake::Calls()[0].args, (Args{1, 11, 1, 0, 1}));
    EXPECT_EQ(Messages().size(), before + 1);
    EXPECT_EQ(LastMessage(), "Query Access Password Successfully !");
    EXPECT_EQ(Text("Edit19"), "4321");
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(LockAreas, SecurityEnterTest,
                         testing::Values("CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5", "ComboBox6",
                                         "ComboBox7", "ComboBox8", "ComboBox9", "ComboBox10"),
                         [](const auto &p) { return std::string(p.param); });

// With "Get" disabled Enter there clicks nothing at all rather than some other button of the tab;
// a frame control takes the tab's query too while the tab is shown.
TEST_F(LinkedSecurityTest, EnterOutsideTheGroupsTakesOnlyTheQuery) {
    // While Get is disabled, Enter from the frame's ComboBox12 or from a lock area makes no call
    // at all. Once Get is enabled again, Enter from ComboBox12 queries.
    form->CheckBox3->SetChecked(true);
    fake::ClearCalls();
    form->BitBtn24->SetEnabled(false);
    Press(form->ComboBox12, Qt::Key_Return);
    Press(form->CheckBox3, Qt::Key_Return);
    Press(form->ComboBox8, Qt::Key_Return);
    EXPECT_TRUE(fake::Calls().empty());

    form->BitBtn24->SetEnabled(true);
    Press(form->ComboBox12, Qt::Key_Return);
    EXPECT_EQ(fake::Names(), Names{"Gen2GetAccessPassword"});
}

// Esc runs "Lock" by its cancel role even before any Connect: the call goes out on handle 0 and
// its failure is not logged.
TEST_F(SecurityTest, WithoutALinkEscapeLocksOnHandleZeroAndLogsNothing) {
    // The payload carries the EPC area at "fully locked" (3, 3 at bytes 4 and 5). The call goes
    // out on handle 0 with Edit19's start password, 9721.
    ShowTab();
    form->CheckBox3->SetChecked(true);
    Choose(form->ComboBox8, 3);
    const size_t before = Messages().size();
    fake::PushStatus("Gen2LockTag", READER_ERR_HANDLE);
    Press(form->CheckBox3, Qt::Key_Escape);
    EXPECT_EQ(fake::Names(), Names{"Gen2LockTag"});
    ASSERT_EQ(fake::Calls().size(), 1u);
    EXPECT_EQ(fake::Calls()[0].args, (Args{0, 9721, 1, 0, 1}));
    EXPECT_EQ(fake::Calls()[0].data, (Bytes{0, 0, 0, 0, 3, 3, 0, 0, 0, 0}));
    EXPECT_EQ(Messages().size(), before);
    EXPECT_TRUE(errors.empty());
}

// Without a link the Set buttons are disabled, so Enter in any password edit reaches no call.
TEST_F(SecurityTest, WithoutALinkEnterInAPasswordEditClicksNothing) {
    ShowTab();
    for (const char *edit : {"Edit17", "Edit19", "Edit20", "Edit21"}) Press(Get(edit), Qt::Key_Return);
    EXPECT_TRUE(fake::Calls().empty());
}

}  // namespace
