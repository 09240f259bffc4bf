// The ISO 18000-6B memory groups and the multiple byte tab against the recording fake: the
// arguments of each call, the log lines and Memo5 lines of each outcome, the start state and the
// control rules.
#include "ConsoleFixture.h"
#include "Gen2Timed.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace {

using Bytes = std::vector<uint8_t>;
using Args = std::vector<int64_t>;

// Builds `count` bytes that each exceed the one before by one, starting at `first`. The element
// type is uint8_t, so the values wrap: Counting(0, 256) yields 00 to FF, and Counting(1, 216)
// yields 01 to D8.
Bytes Counting(int first, int count) {
    Bytes b(static_cast<size_t>(count));
    std::iota(b.begin(), b.end(), static_cast<uint8_t>(first));
    return b;
}
// Takes `a` by value and appends `b` to it. The cases use this to build a fake answer whose output
// is the UID followed by the data bytes.
Bytes Join(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The hex of bytes, each followed by two blanks when spaced, built here without the console.
std::string Hex(const Bytes &bytes, bool spaced) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : bytes) {
        // Each byte gives its high nibble and then its low nibble, so 0x5A becomes "5A", or "5A  "
        // when spaced.
        s += digits[b >> 4];
        s += digits[b & 15];
        if (spaced) s += "  ";
    }
    return s;
}

const Bytes kUid = {0xE0, 0x04, 0x01, 0x00, 0x00, 0x00, 0xA0, 0x01};
// Only the write-and-read case answers with this UID, from its write, to show that the logged UID
// comes from the read's answer instead.
const Bytes kOtherUid = {0xE0, 0x04, 0x01, 0x00, 0x00, 0x00, 0xB0, 0x07};
const std::string kUidText = Hex(kUid, true);   // "E0  04  ...  01  "

class IsoMemoryTest : public ConsoleFixture {
public:
    // For the set-up steps of the case table.
    using ConsoleWindowFixture::Choose;
    using ConsoleWindowFixture::Retype;
    // Replaces every line of Memo4. An empty list leaves the memo empty, and the multi-byte write
    // then sends a count of 0.
    void SetMemo4(const QStringList &lines) {
        form->Memo4->Clear();
        for (const QString &line : lines) form->Memo4->Lines()->Add(line);
    }

protected:
    // Every test starts linked, so the six operation buttons start enabled.
    void SetUp() override {
        ConsoleFixture::SetUp();
        Connect();
    }
    // Memo5's lines as std::string, so they compare directly with a case's expected vector.
    std::vector<std::string> Memo5() const {
        std::vector<std::string> lines;
        for (const QString &line : form->Memo5->Lines()->ToStringList()) lines.push_back(line.toStdString());
        return lines;
    }
    std::string Text(TEdit *edit) const { return edit->Text().toStdString(); }
};

// ---- the six handlers ----

struct Expected {
    // The name of the fake library function that must be called. The recorded integer arguments go
    // in `args`, where the handle and each buffer appear as 1.
    std::string fn;
    Args args;
    Bytes data;   // bytes handed to a write
};

// One row of the handler table. `setup` runs after the page is reset to its start state and before
// `answers` are queued. `calls` must match the recorded calls in order. `lines` and `memo5` hold
// only what the click adds.
struct Case {
    const char *what;
    std::function<void(IsoMemoryTest &, TForm1 &)> setup;
    const char *button;
    std::vector<std::pair<std::string, fake::Answer>> answers;
    std::vector<Expected> calls;
    std::vector<std::string> lines;   // new log lines; '#' stands for a number
    std::vector<std::string> memo5;   // new Memo5 lines
};

// Status 0 with the bytes the fake hands back, the UID first. A failing answer may still carry
// bytes; the failure cases expect no log line and no Memo5 line even then.
fake::Answer Ok(Bytes out) { return fake::Answer{0, std::move(out), -1}; }
fake::Answer Failed(Bytes out = {}) { return fake::Answer{READER_ERR_TIMEOUT, std::move(out), -1}; }

// Read: handle, address, length, UID and data buffers. Write: handle, UID buffer, address, count.
// Lock: handle, UID buffer, address, kind.
Args ReadArgs(int64_t address, int64_t length) { return {1, address, length, 1, 1}; }
// The bytes themselves are checked through Expected::data, not here.
Args WriteArgs(int64_t address, int64_t count) { return {1, 1, address, count}; }

// 216 bytes, 01 to D8, as 432 unspaced hex digits. This is Memo4's start text, so a plain
// multi-byte write sends exactly these bytes.
const std::string kUserText = Hex(Counting(1, 216), false);

// The start edits give address 8 and length 8, so the first case expects ReadArgs(8, 8) and logs
// "Address8" with the eight answer bytes after the UID. In the odd-digit case the lines "0A0" and
// "B0C" are joined into "0A0B0C" before pairing, giving 0A 0B 0C. 216 bytes followed by "EEFF"
// still writes only the first 216. Both lock cases keep 11 as the last argument, and only the
// address from Edit6 varies.
std::vector<Case> Cases() {
    auto none = [](IsoMemoryTest &, TForm1 &) {};
    return {
        {"read, the group's start values", none, "BitBtn5",
         {{"IsoReadSingleTag", Ok(Join(kUid, Counting(0x31, 8)))}},
         {{"IsoReadSingleTag", ReadArgs(8, 8), {}}},
         {"Read Tag Successfully ! Tag ID is ： " + kUidText + " ! Address8 Data is ：" + Hex(Counting(0x31, 8), true) +
          " ! Operation Time is # MIN # SEC # MS !"},
         {}},
        {"read of 0 bytes", [](IsoMemoryTest &t, TForm1 &f) { t.Retype(f.Edit2, "0"); }, "BitBtn5",
         {{"IsoReadSingleTag", Ok(kUid)}},
         {{"IsoReadSingleTag", ReadArgs(8, 0), {}}},
         {"Read Tag Successfully ! Tag ID is ： " + kUidText + " ! Address8 Data is ： ! Operation Time is # MIN # SEC # MS !"},
         {}},
        {"read of 256 bytes from 0",
         [](IsoMemoryTest &t, TForm1 &f) {
             // Address 0 with length 256 is the widest read the edits allow. The log then spells
             // out all 256 bytes, 00 to FF.
             t.Retype(f.Edit1, "0");
             t.Retype(f.Edit2, "256");
         },
         "BitBtn5", {{"IsoReadSingleTag", Ok(Join(kUid, Counting(0, 256)))}},
         {{"IsoReadSingleTag", ReadArgs(0, 256), {}}},
         {"Read Tag Successfully ! Tag ID is ： " + kUidText + " ! Address0 Data is ：" + Hex(Counting(0, 256), true) +
          " ! Operation Time is # MIN # SEC # MS !"},
         {}},
        {"failed read", none, "BitBtn5", {{"IsoReadSingleTag", Failed(Join(kUid, Counting(1, 8)))}},
         {{"IsoReadSingleTag", ReadArgs(8, 8), {}}}, {}, {}},
        {"a pasted negative length is refused",
         [](IsoMemoryTest &, TForm1 &f) { f.Edit2->SetText("-1"); }, "BitBtn5", {}, {},
         {"Read refused: the length must be 0 to 256 !"}, {}},
        {"a pasted negative address is refused",
         [](IsoMemoryTest &, TForm1 &f) { f.Edit1->SetText("-8"); }, "BitBtn5", {}, {},
         {"Read refused: the address must be 0 to 256 !"}, {}},

        {"write 00, the start item", none, "BitBtn3", {{"IsoWriteSingleTag", Ok(kUid)}},
         {{"IsoWriteSingleTag", WriteArgs(8, 1), {0x00}}},
         {"Write Tag Successfully ! Tag ID is ： " + kUidText + "!"}, {}},
        {"write FF, the last item, at 256",
         [](IsoMemoryTest &t, TForm1 &f) {
             // Item 255 of ComboBox13 is "FF", and 256 is the highest address the edit keeps, so
             // this is the write at both upper limits.
             t.Choose(f.ComboBox13, 255);
             t.Retype(f.Edit4, "256");
         },
         "BitBtn3", {{"IsoWriteSingleTag", Ok(kUid)}},
         {{"IsoWriteSingleTag", WriteArgs(256, 1), {0xFF}}},
         {"Write Tag Successfully ! Tag ID is ： " + kUidText + "!"}, {}},
        {"failed write", none, "BitBtn3", {{"IsoWriteSingleTag", Failed(kUid)}},
         {{"IsoWriteSingleTag", WriteArgs(8, 1), {0x00}}}, {}, {}},

        {"lock, the start address", none, "BitBtn7", {{"IsoLockTag", Ok(kUid)}},
         {{"IsoLockTag", {1, 1, 10, 11}, {}}}, {"Lock Tag Successfully ! "}, {}},
        {"failed lock", [](IsoMemoryTest &t, TForm1 &f) { t.Retype(f.Edit6, "200"); }, "BitBtn7",
         {{"IsoLockTag", Failed()}}, {{"IsoLockTag", {1, 1, 200, 11}, {}}}, {}, {}},

        {"multi-byte write of the start pattern", none, "BitBtn44", {{"IsoWriteSingleTag", Ok(kUid)}},
         {{"IsoWriteSingleTag", WriteArgs(8, 216), Counting(1, 216)}},
         {"Write Tag Successfully ! Tag ID is " + kUidText + " !", "Operation Time is # min # sec #ms!"}, {}},
        {"multi-byte write of an empty memo",
         [](IsoMemoryTest &t, TForm1 &) { t.SetMemo4({}); }, "BitBtn44", {{"IsoWriteSingleTag", Ok(kUid)}},
         {{"IsoWriteSingleTag", WriteArgs(8, 0), {}}},
         {"Write Tag Successfully ! Tag ID is " + kUidText + " !", "Operation Time is # min # sec #ms!"}, {}},
        {"multi-byte write of an odd digit count, over two lines",
         [](IsoMemoryTest &t, TForm1 &) { t.SetMemo4({"0A0", "B0C"}); }, "BitBtn44", {{"IsoWriteSingleTag", Ok(kUid)}},
         {{"IsoWriteSingleTag", WriteArgs(8, 3), {0x0A, 0x0B, 0x0C}}},
         {"Write Tag Successfully ! Tag ID is " + kUidText + " !", "Operation Time is # min # sec #ms!"}, {}},
        {"multi-byte write of more than 216 bytes writes 216",
         [](IsoMemoryTest &t, TForm1 &) { t.SetMemo4({QString::fromStdString(kUserText), "EEFF"}); }, "BitBtn44",
         {{"IsoWriteSingleTag", Ok(kUid)}}, {{"IsoWriteSingleTag", WriteArgs(8, 216), Counting(1, 216)}},
         {"Write Tag Successfully ! Tag ID is " + kUidText + " !", "Operation Time is # min # sec #ms!"}, {}},
        {"pasted spaced hex is refused",
         [](IsoMemoryTest &t, TForm1 &) { t.SetMemo4({"11  22  33  44"}); }, "BitBtn44", {}, {},
         {"Write refused: the data must be hex digits only !"}, {}},
        {"failed multi-byte write", none, "BitBtn44", {{"IsoWriteSingleTag", Failed(kUid)}},
         {{"IsoWriteSingleTag", WriteArgs(8, 216), Counting(1, 216)}}, {}, {}},

        {"multi-byte read", none, "BitBtn45", {{"IsoReadSingleTag", Ok(Join(kUid, Counting(0x20, 216)))}},
         {{"IsoReadSingleTag", ReadArgs(8, 216), {}}},
         {"Read Tag Successfully ! Tag ID is： " + kUidText + " ! ", "Operation Time is # min # sec # ms !"},
         {Hex(Counting(0x20, 216), false)}},
        {"failed multi-byte read", none, "BitBtn45", {{"IsoReadSingleTag", Failed(Join(kUid, Counting(1, 216)))}},
         {{"IsoReadSingleTag", ReadArgs(8, 216), {}}}, {}, {}},

        {"write and read: the read's UID is shown", none, "BitBtn46",
         {{"IsoWriteSingleTag", Ok(kOtherUid)}, {"IsoReadSingleTag", Ok(Join(kUid, Counting(1, 216)))}},
         {{"IsoWriteSingleTag", WriteArgs(8, 216), Counting(1, 216)}, {"IsoReadSingleTag", ReadArgs(8, 216), {}}},
         {"Write/Read Tag Successfully ! Tag ID is： " + kUidText + " ! ", "Operation Time is # min # secC #ms!"},
         {kUserText}},
        {"write and read, the write failing: no read", none, "BitBtn46", {{"IsoWriteSingleTag", Failed()}},
         {{"IsoWriteSingleTag", WriteArgs(8, 216), Counting(1, 216)}}, {}, {}},
        {"write and read, the read failing", none, "BitBtn46",
         {{"IsoWriteSingleTag", Ok(kUid)}, {"IsoReadSingleTag", Failed(Join(kUid, Counting(1, 216)))}},
         {{"IsoWriteSingleTag", WriteArgs(8, 216), Counting(1, 216)}, {"IsoReadSingleTag", ReadArgs(8, 216), {}}},
         {}, {}},
        {"write and read of refused text makes no call",
         [](IsoMemoryTest &t, TForm1 &) { t.SetMemo4({"01 02"}); }, "BitBtn46", {}, {},
         {"Write refused: the data must be hex digits only !"}, {}},
    };
}

TEST_F(IsoMemoryTest, HandlersPassTheirArgumentsAndLogTheirLines) {
    for (const Case &c : Cases()) {
        // A failing case names itself in the failure output.
        SCOPED_TRACE(c.what);
        // Each case starts from the start state of the page.
        form->ShowIsoMemoryPage();
        // Because of this line, the Memo5 check shows that a handler appends rather than replaces,
        // and that a failure leaves the memo untouched.
        form->Memo5->Lines()->Add(QStringLiteral("earlier"));
        // The earlier cases change these edits, so they are set back here. SetText bypasses the
        // typing filter, and that is how the "pasted" cases get "-1" and "-8" in.
        form->Edit1->SetText("8");
        form->Edit2->SetText("8");
        form->Edit4->SetText("8");
        form->Edit6->SetText("10");
        c.setup(*this, *form);
        // Reset comes after setup, so that only the click's own calls are compared and the
        // previous case's leftover answers are gone.
        fake::Reset();
        // Answers are queued by function name, which lets the write-and-read cases give the write
        // and the read different outcomes.
        for (const auto &[fn, answer] : c.answers) fake::Push(fn, answer);
        // Only the lines this click logs are compared, not the whole log.
        const size_t linesBefore = Messages().size();

        Click(c.button);

        const auto calls = fake::Calls();
        // An ASSERT failure here ends the whole test, so the cases after it do not run.
        ASSERT_EQ(calls.size(), c.calls.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].fn, c.calls[i].fn);
            EXPECT_EQ(calls[i].args, c.calls[i].args) << calls[i].fn;
            EXPECT_EQ(calls[i].data, c.calls[i].data) << calls[i].fn;
        }
        const auto all = Messages();
        const std::vector<std::string> lines(all.begin() + static_cast<long>(linesBefore), all.end());
        ASSERT_EQ(lines.size(), c.lines.size());
        // EXPECT_TIMED lets each '#' match whatever number the operation time shows.
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_TIMED(lines[i], c.lines[i]);
        std::vector<std::string> memo5 = {"earlier"};
        memo5.insert(memo5.end(), c.memo5.begin(), c.memo5.end());
        EXPECT_EQ(Memo5(), memo5);
    }
    // The log must hold no errors after all the cases, refusals included.
    EXPECT_TRUE(errors.empty());
}

// ---- start state and control rules ----

TEST_F(IsoMemoryTest, StartState) {
    struct EditStart {
        TEdit *edit;
        const char *text;
    } edits[] = {{form->Edit1, "8"}, {form->Edit2, "8"}, {form->Edit4, "8"}, {form->Edit6, "10"}};
    for (const EditStart &e : edits) {
        EXPECT_EQ(Text(e.edit), e.text) << e.edit->objectName().toStdString();
        EXPECT_EQ(e.edit->MaxLength(), 3) << e.edit->objectName().toStdString();
    }
    ASSERT_EQ(form->ComboBox13->Items()->Count(), 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(form->ComboBox13->Items()->Strings(i).toStdString(), Hex({static_cast<uint8_t>(i)}, false));
    EXPECT_EQ(form->ComboBox13->ItemIndex(), 0);
    // csDropDownList allows no typed value, only the 256 listed ones.
    EXPECT_EQ(form->ComboBox13->Style(), csDropDownList);

    EXPECT_EQ(form->Memo4->Lines()->Count(), 1);
    EXPECT_EQ(form->Memo4->Lines()->Strings(0).toStdString(), kUserText);
    // 432 digits make 216 bytes ending in D8, and Memo4's MaxLength matches that exactly.
    EXPECT_EQ(kUserText.size(), 432u);
    EXPECT_TRUE(kUserText.ends_with("D6D7D8"));
    EXPECT_EQ(form->Memo4->MaxLength(), 432);
    EXPECT_EQ(form->Memo5->Lines()->Count(), 0);
    EXPECT_TRUE(form->Memo5->ReadOnly());
    EXPECT_FALSE(form->Memo4->ReadOnly());

    EXPECT_EQ(form->GroupBox1->title().toStdString(), "Read Operation");
    EXPECT_EQ(form->GroupBox3->title().toStdString(), "Write Operation");
    EXPECT_EQ(form->GroupBox5->title().toStdString(), "LOCK Operation");
    EXPECT_EQ(form->PageControl3->indexOf(form->TabSheet12), 1);
    EXPECT_EQ(form->PageControl3->tabText(1).toStdString(), "Multiple Byte Operation");

    struct Button {
        TBitBtn *button;
        const char *caption;
        TBitBtnKind kind;
    } buttons[] = {{form->BitBtn5, "Start", bkOK},      {form->BitBtn3, "Start", bkOK},
                   {form->BitBtn7, "Lock", bkOK},       {form->BitBtn44, "Write ", bkCustom},
                   {form->BitBtn45, "Read ", bkCustom}, {form->BitBtn46, "Write and  Read", bkCustom}};
    for (const Button &b : buttons) {
        EXPECT_EQ(b.button->Caption().toStdString(), b.caption) << b.caption;
        EXPECT_EQ(b.button->Kind(), b.kind) << b.caption;
    }
    // The labels of the controls, each a label inside the same parent.
    auto labelsOf = [](QWidget *parent) {
        std::vector<std::string> texts;
        // Only direct children count, and they are sorted, so the order in which the labels were
        // created does not matter.
        for (TLabel *label : parent->findChildren<TLabel *>(Qt::FindDirectChildrenOnly))
            texts.push_back(label->Caption().toStdString());
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    EXPECT_EQ(labelsOf(form->GroupBox1), (std::vector<std::string>{"Address", "Length"}));
    EXPECT_EQ(labelsOf(form->GroupBox3), (std::vector<std::string>{"Address", "Data"}));
    EXPECT_EQ(labelsOf(form->GroupBox5), (std::vector<std::string>{"Address"}));
    EXPECT_EQ(labelsOf(form->TabSheet12), (std::vector<std::string>{"Read Data：", "Write Data："}));
}

TEST_F(IsoMemoryTest, OperationButtonsFollowTheLink) {
    const char *buttons[] = {"BitBtn5", "BitBtn3", "BitBtn7", "BitBtn44", "BitBtn45", "BitBtn46"};
    for (const char *name : buttons) EXPECT_TRUE(Get<TButton>(name)->Enabled()) << name;
    // Clicking Button2 disables all six buttons.
    Click("Button2");
    for (const char *name : buttons) EXPECT_FALSE(Get<TButton>(name)->Enabled()) << name;
    // Linking again through the fixture and then clicking Button3 still leaves all six disabled.
    Connect();
    Click("Button3");
    for (const char *name : buttons) EXPECT_FALSE(Get<TButton>(name)->Enabled()) << name;
}

TEST_F(IsoMemoryTest, EditsAndMemoTakeOnlyTheirKeys) {
    // The page is shown first so that the typed keys reach the edits.
    ChoosePage(form->PageControl1, 0);
    ChoosePage(form->PageControl3, 0);
    for (TEdit *edit : {form->Edit1, form->Edit2, form->Edit4, form->Edit6}) {
        const std::string name = edit->objectName().toStdString();
        // Non-digits and blanks are dropped as they are typed, leaving "256".
        Retype(edit, QStringLiteral("2x5 6"));
        EXPECT_EQ(Text(edit), "256") << name;
        Retype(edit, QStringLiteral("257"));   // above 256: "8" as soon as the text changes
        EXPECT_EQ(Text(edit), "8") << name;
        Retype(edit, QString());
        EXPECT_EQ(Text(edit), "8") << name;
        Retype(edit, QStringLiteral("1234"));   // three characters at most
        EXPECT_EQ(Text(edit), "123") << name;
    }

    ChoosePage(form->PageControl3, 1);
    form->Memo4->Clear();
    // Lowercase hex is raised to uppercase, while 'z', the blank and 'g' are dropped, so the
    // result is "0A1B" and then "F".
    Type(form->Memo4, QStringLiteral("0a1Bz g"));
    QTest::keyClick(form->Memo4, Qt::Key_Return);   // Enter is dropped too
    Type(form->Memo4, QStringLiteral("f"));
    EXPECT_EQ(form->Memo4->Text().toStdString(), "0A1BF");
    // No more than 432 characters can be typed.
    form->Memo4->Clear();
    // 440 digits are typed, and the last eight are refused once MaxLength 432 is reached.
    Type(form->Memo4, QString(440, QLatin1Char('7')));
    EXPECT_EQ(form->Memo4->Text().size(), 432);
    EXPECT_TRUE(errors.empty());
}

TEST_F(IsoMemoryTest, PopupItemsClearTheirMemo) {
    ASSERT_NE(form->N1, nullptr);
    ASSERT_NE(form->N2, nullptr);
    // Each memo has its own popup, and each popup's item clears only that memo.
    EXPECT_EQ(form->Memo4->PopupMenu(), form->PopupMenu3);
    EXPECT_EQ(form->Memo5->PopupMenu(), form->PopupMenu2);
    // The captions are compared exactly as the window shows them.
    EXPECT_EQ(form->N2->Caption().toStdString(), "Clear Dada");
    EXPECT_EQ(form->N1->Caption().toStdString(), "Clear Data");
    form->Memo5->Lines()->Add(QStringLiteral("0102"));

    form->N2->Click();
    EXPECT_EQ(form->Memo4->Lines()->Count(), 0);
    EXPECT_EQ(form->Memo5->Lines()->Count(), 1);
    form->N1->Click();
    EXPECT_EQ(form->Memo5->Lines()->Count(), 0);
}

}  // namespace
