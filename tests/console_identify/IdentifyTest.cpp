// The identifications of the console against the recording fake: the count-down of the three
// repeated ones on their real timers, the log lines, the tag list and panel 2.
#include "ConsoleFixture.h"

#include <QTest>

#include <string>
#include <tuple>
#include <vector>

using Names = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;
using Row = std::tuple<std::string, std::string, std::string, std::string>;   // ID, type, antenna, count
using Rows = std::vector<Row>;

namespace {

// Everything that tells the three repeated identifications apart.
struct Repeated {
    const char *name;
    // Object names of the radio buttons, the count edit, the interval combo box and the Start and
    // Stop buttons for one identification.
    const char *single, *multiple, *count, *interval, *start, *stop;
    // A pointer to a member of TForm1, so the same table serves every fixture's form through
    // TimerOf.
    TTimer *TForm1::*timer;
    TagType type;
    // How many ID bytes the single-tag line shows and the list is keyed on: 8 for ISO and TID, 12
    // for EPC.
    int idBytes;
    // The text between the count and the first ID in a single-tag line. TID's line says "TID is"
    // where the others say "ID is".
    std::string singleText;
};

const Repeated kRepeated[] = {
    {"Iso", "RadioButton1", "RadioButton2", "Edit3", "ComboBox3", "BitBtn1", "BitBtn10", &TForm1::Timer1,
     TAG_ISO18000_6B, 8, " Tags Successfully ! ID is："},
    {"Epc", "RadioButton3", "RadioButton4", "Edit8", "ComboBox5", "BitBtn13", "BitBtn14", &TForm1::Timer3,
     TAG_GEN2_EPC, 12, " Tags Successfully ! ID is："},
    {"Tid", "RadioButton5", "RadioButton6", "Edit5", "ComboBox15", "BitBtn4", "BitBtn9", &TForm1::Timer4,
     TAG_GEN2_TID, 8, " Tags Successfully ! TID is："},
};

// An ID of `length` bytes: first, first + 1, ...
Bytes Id(uint8_t first, int length = 12) {
    Bytes id;
    // Values wrap through the uint8_t cast, so Id(0xF0) runs F0..FF and then 00..0B.
    for (int i = 0; i < length; ++i) id.push_back(static_cast<uint8_t>(first + i));
    return id;
}

// Writes the first count bytes as two upper-case digits each, followed by two spaces, as the list
// and the log do. count must not exceed id.size().
std::string Hex(const Bytes &id, int count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += digits[id[i] >> 4];
        text += digits[id[i] & 15];
        text += "  ";
    }
    return text;
}

void PushRecords(const std::string &fn, const std::vector<TagRecord> &records, ReaderStatus status = 0) {
    // Queues one reply for the next call of fn. Replies for the same function are consumed in
    // order, which MultipleTagLineAndFirstAndLaterSightings relies on for its two ticks.
    fake::Push(fn, fake::Answer{status, fake::Records(records), -1});
}

}  // namespace

class IdentifyTest : public ConsoleFixture {
protected:
    // Resolves the member pointer against this fixture's form with ->*.
    TTimer *TimerOf(const Repeated &r) const { return form.get()->*r.timer; }
    TBitBtn *Button(const char *name) const { return Get<TBitBtn>(name); }
    TEdit *Edit(const char *name) const { return Get<TEdit>(name); }

    // Sets up a run: mode, count text and interval item, then Start.
    void Start(const Repeated &r, bool multiple, const QString &count, const QString &interval = "10ms") {
        // Sets the mode, then the count text and the interval item, all before Start, which reads
        // them.
        Get<TRadioButton>(multiple ? r.multiple : r.single)->SetChecked(true);
        Edit(r.count)->SetText(count);
        Choose(r.interval, interval);
        Button(r.start)->Click();   // no event processing here: no tick can sneak in before the checks
    }

    // Lets the real timer tick until the run is over (the timer stays off).
    void WaitForEnd(const Repeated &r) {
        // Waits at most 10 s for the timer to go off, and names the identification if it does not.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !TimerOf(r)->Enabled(); }, 10000)) << r.name << " still running";
    }
    void WaitForCalls(const std::string &fn, size_t n) {
        // Waits until at least n calls of fn are recorded, so a test can act between two ticks of
        // a running run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake::CallsOf(fn).size() >= n; }, 10000)) << fn << " x" << n;
    }

    Rows ListRows() const {
        Rows rows;
        for (int i = 0; i < form->ListView1->Count(); ++i) {
            TListItem *item = form->ListView1->Item(i);
            rows.emplace_back(item->Caption().toStdString(), item->SubItem(0).toStdString(),
                              item->SubItem(1).toStdString(), item->SubItem(2).toStdString());
        }
        return rows;
    }

    // One multiple-tag tick of the Gen2 EPC identification with these records.
    void EpcTick(const std::vector<TagRecord> &records, ReaderStatus status = 0) {
        // Runs one Timer3 tick by calling its handler directly, so no real timer is involved.
        // RadioButton4 selects the multiple-tag call, and count "1" is the value such a tick
        // reads.
        PushRecords("IdentifyMultipleTagEx", records, status);
        form->RadioButton4->SetChecked(true);
        form->Edit8->SetText(QStringLiteral("1"));
        Application->Dispatch([&] { form->Timer3Timer(form->Timer3); });
    }
};

TEST_F(IdentifyTest, StartStateOfTheControls) {
    for (const Repeated &r : kRepeated) {
        SCOPED_TRACE(r.name);
        // Each identification starts in single-tag mode with count "1" and the first interval
        // item.
        EXPECT_TRUE(Get<TRadioButton>(r.single)->Checked());
        EXPECT_EQ(Get<TRadioButton>(r.single)->Caption().toStdString(), "Single Tag");
        EXPECT_FALSE(Get<TRadioButton>(r.multiple)->Checked());
        EXPECT_EQ(Edit(r.count)->Text().toStdString(), "1");
        auto *interval = Get<TComboBox>(r.interval);
        EXPECT_EQ(interval->Items()->ToStringList(),
                  QStringList({"10ms", "20ms", "50ms", "100ms", "200ms", "500ms", "1000ms"}));
        EXPECT_EQ(interval->ItemIndex(), 0);
        EXPECT_EQ(interval->Style(), csDropDownList);
        // Start and Stop are both off before any link is open.
        for (const char *name : {r.start, r.stop}) EXPECT_FALSE(Button(name)->Enabled()) << name;
        EXPECT_EQ(Button(r.start)->Caption().toStdString(), "Start");
        EXPECT_EQ(Button(r.start)->Kind(), bkOK);
        EXPECT_EQ(Button(r.stop)->Caption().toStdString(), "Stop");
        EXPECT_EQ(Button(r.stop)->Kind(), bkCancel);
        EXPECT_FALSE(TimerOf(r)->Enabled());
    }
    EXPECT_EQ(form->RadioButton2->Caption().toStdString(), "Mutiple Tag");
    EXPECT_EQ(form->RadioButton4->Caption().toStdString(), "Multiple Tag");
    EXPECT_EQ(form->RadioButton6->Caption().toStdString(), "Multiple Tag");

    // ComboBox20 starts disabled and shows " 6", with a leading space like its other one-digit
    // items.
    EXPECT_FALSE(form->ComboBox20->Enabled());
    EXPECT_EQ(form->ComboBox20->Text().toStdString(), " 6");
    EXPECT_EQ(form->ComboBox20->Items()->ToStringList(),
              QStringList({" 6", " 7", " 8", " 9", "10", "11", "12", "13", "14", "15"}));
    EXPECT_EQ(form->ComboBox21->Items()->ToStringList(),
              QStringList({"4", "5 ", "6", "7", "8", "9", "10", "11", "12"}));
    EXPECT_EQ(form->ComboBox21->ItemIndex(), 0);
    EXPECT_TRUE(form->RadioButton13->Checked());
    EXPECT_TRUE(form->RadioButton15->Checked());
    for (const char *name : {"BitBtn43", "BitBtn51"}) {
        EXPECT_FALSE(Button(name)->Enabled());
        EXPECT_EQ(Button(name)->Kind(), bkOK);
    }

    ASSERT_EQ(form->ListView1->ColumnCount(), 4);
    // Each column's caption, width and alignment, in display order.
    const std::tuple<const char *, int, TAlignment> columns[] = {
        {"Tag ID", 240, taLeftJustify}, {"Type", 60, taCenter}, {"Antenna", 60, taCenter}, {"Count", 80, taCenter}};
    for (int i = 0; i < 4; ++i) {
        const TListColumn c = form->ListView1->Column(i);
        EXPECT_EQ(c.Caption.toStdString(), std::get<0>(columns[i]));
        EXPECT_EQ(c.Width, std::get<1>(columns[i]));
        EXPECT_EQ(c.Alignment, std::get<2>(columns[i]));
    }
    EXPECT_EQ(form->ListView1->Count(), 0);
    // Panel 2 stays empty until a multiple-tag tick or a one-shot multiple identification writes
    // it.
    EXPECT_EQ(Panel(2), "");
}

// Connect enables the five Start and one-shot buttons but not the Stop buttons, which only a
// running run enables.
TEST_F(IdentifyTest, StartButtonsFollowTheLinkAndStopButtonsDoNot) {
    Connect();
    for (const char *name : {"BitBtn1", "BitBtn13", "BitBtn4", "BitBtn43", "BitBtn51"})
        EXPECT_TRUE(Button(name)->Enabled()) << name;
    for (const char *name : {"BitBtn10", "BitBtn14", "BitBtn9"}) EXPECT_FALSE(Button(name)->Enabled()) << name;
    Click("Button2");
    for (const char *name : {"BitBtn1", "BitBtn13", "BitBtn4", "BitBtn43", "BitBtn51"})
        EXPECT_FALSE(Button(name)->Enabled()) << name;
}

TEST_F(IdentifyTest, CountEditsTakeDigitsOnly) {
    for (const Repeated &r : kRepeated) {
        Edit(r.count)->SetText(QString());
        // Digits are accepted and letters, spaces and '-' are dropped: "1a2 -3" gives "123".
        Type(Edit(r.count), QStringLiteral("1a2 -3"));
        EXPECT_EQ(Edit(r.count)->Text().toStdString(), "123") << r.name;
    }
}

TEST_F(IdentifyTest, IntervalTable) {
    Connect();
    const char *items[] = {"10ms", "20ms", "50ms", "100ms", "200ms", "500ms", "1000ms"};
    // The timer interval each item gives. "10ms" runs at 20 ms and the others at their stated
    // value.
    const int expected[] = {20, 20, 50, 100, 200, 500, 1000};
    for (const Repeated &r : kRepeated)
        for (int i = 0; i < 7; ++i) {
            Edit(r.count)->SetText(QStringLiteral("1"));
            Choose(r.interval, items[i]);
            Button(r.start)->Click();
            EXPECT_EQ(TimerOf(r)->Interval(), expected[i]) << r.name << " " << items[i];
            EXPECT_TRUE(TimerOf(r)->Enabled());
            // With count 1, Stop stays off even while the timer runs.
            EXPECT_FALSE(Button(r.stop)->Enabled());   // a run of one cannot be stopped
            // Switched off by hand before any tick, which is why no call reaches the fake (checked
            // below).
            TimerOf(r)->SetEnabled(false);
        }
    EXPECT_TRUE(fake::Calls().empty());
}

// Counts 0, 1 and 3 for each identification: the number of calls, the buttons during and after
// the run, and what the count edit shows.
TEST_F(IdentifyTest, CountDown) {
    struct Case {
        const char *count;
        size_t calls;
        bool runningButtons;   // Start off and Stop on during the run
        const char *after;     // the count edit afterwards
    };
    // Count 0 still makes one call and leaves "0". Count 3 makes three calls, enables Stop during
    // the run and leaves "1".
    const Case cases[] = {{"0", 1, false, "0"}, {"1", 1, false, "1"}, {"3", 3, true, "1"}};
    Connect();
    for (const Repeated &r : kRepeated)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(r.name) + " count " + c.count);
            fake::ClearCalls();
            // Single-tag mode, so every tick calls IdentifySingleTagEx with arguments 1 and the
            // identification's tag type.
            Start(r, false, QString::fromLatin1(c.count));
            EXPECT_TRUE(TimerOf(r)->Enabled());
            EXPECT_EQ(Button(r.start)->Enabled(), !c.runningButtons);
            EXPECT_EQ(Button(r.stop)->Enabled(), c.runningButtons);
            EXPECT_TRUE(fake::Calls().empty());   // the first tick comes one interval later
            WaitForEnd(r);
            const auto calls = fake::CallsOf("IdentifySingleTagEx");
            ASSERT_EQ(calls.size(), c.calls);
            for (const auto &call : calls) EXPECT_EQ(call.args, (std::vector<int64_t>{1, r.type}));
            EXPECT_EQ(fake::Calls().size(), c.calls);
            EXPECT_TRUE(Button(r.start)->Enabled());
            EXPECT_FALSE(Button(r.stop)->Enabled());
            EXPECT_EQ(Edit(r.count)->Text().toStdString(), c.after);
        }
    // A second Start after a run of three runs once.
    fake::ClearCalls();
    // The edit now reads "1" after the count-3 run, so this Start runs only once.
    Click("BitBtn13");
    WaitForEnd(kRepeated[1]);
    EXPECT_EQ(fake::CallsOf("IdentifySingleTagEx").size(), 1u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(IdentifyTest, StopAfterTheFirstOfFiveTicksLeavesFour) {
    Connect();
    for (const Repeated &r : kRepeated) {
        SCOPED_TRACE(r.name);
        fake::ClearCalls();
        Start(r, true, QStringLiteral("5"), QStringLiteral("100ms"));
        WaitForCalls("IdentifyMultipleTagEx", 1);
        // Stop after one of five ticks: the edit shows 4 and Start returns at once.
        Click(r.stop);
        EXPECT_FALSE(TimerOf(r)->Enabled());
        EXPECT_TRUE(Button(r.start)->Enabled());
        EXPECT_FALSE(Button(r.stop)->Enabled());
        EXPECT_EQ(Edit(r.count)->Text().toStdString(), "4");
        QTest::qWait(250);   // nothing more comes in two and a half 100 ms ticks
        EXPECT_EQ(fake::CallsOf("IdentifyMultipleTagEx").size(), 1u);
    }
    // A later Start runs from what is left.
    fake::ClearCalls();
    Choose("ComboBox5", "10ms");
    // Four ticks remain and run from the edit's "4"; 10 ms keeps the wait short.
    Click("BitBtn13");
    WaitForEnd(kRepeated[1]);
    EXPECT_EQ(fake::CallsOf("IdentifyMultipleTagEx").size(), 4u);
}

TEST_F(IdentifyTest, CountTypedDuringTheRunLengthensIt) {
    Connect();
    const Repeated &r = kRepeated[0];
    Start(r, false, QStringLiteral("2"), QStringLiteral("100ms"));
    WaitForCalls("IdentifySingleTagEx", 1);
    EXPECT_EQ(Edit(r.count)->Text().toStdString(), "1");
    // One call happened before the retype. The next tick reads 4 and the run counts it down to 1:
    // one call plus four more, five in all.
    Retype(Edit(r.count), QStringLiteral("4"));   // read again at the end of the next tick
    Choose(r.interval, "10ms");                   // only Start reads the interval list
    WaitForEnd(r);
    EXPECT_EQ(fake::CallsOf("IdentifySingleTagEx").size(), 5u);
    EXPECT_TRUE(Button(r.start)->Enabled());
    EXPECT_EQ(Edit(r.count)->Text().toStdString(), "1");
}

TEST_F(IdentifyTest, NoNumberAtStartShowsTheErrorAndDoesNothing) {
    Connect();
    // A blank count and 2147483648, which is one past the largest int, are both refused. The error
    // quotes the text, and the run never starts.
    for (const char *text : {"", "2147483648"}) {
        errors.clear();
        form->Edit8->SetText(QString::fromLatin1(text));
        Click("BitBtn13");
        std::string expected = "'";
        expected.append(text).append("' is not a valid integer value");
        EXPECT_EQ(errors, Names{expected});
        EXPECT_FALSE(form->Timer3->Enabled());
        EXPECT_TRUE(form->BitBtn13->Enabled());
        EXPECT_FALSE(form->BitBtn14->Enabled());
    }
    QTest::qWait(60);   // three ticks of the list's first interval ("10ms" runs at 20 ms)
    EXPECT_TRUE(fake::Calls().empty());
}

TEST_F(IdentifyTest, NoNumberAtTheEndOfATickStopsTheRunWithStartStillDisabled) {
    Connect();
    const Repeated &r = kRepeated[2];
    Start(r, true, QStringLiteral("3"), QStringLiteral("100ms"));
    WaitForCalls("IdentifyMultipleTagEx", 1);
    // Clearing the count during a run: the next tick still asks the reader, then fails to read the
    // count.
    Retype(Edit(r.count), QString());
    EXPECT_EQ(Edit(r.count)->Text().toStdString(), "");
    WaitForCalls("IdentifyMultipleTagEx", 2);   // the tick still asks the reader first
    EXPECT_EQ(errors, Names{"'' is not a valid integer value"});
    EXPECT_EQ(Panel(2), "Tag Count：0");
    // The failed read stops the timer but leaves Start off and Stop on, until Stop is clicked
    // below.
    EXPECT_FALSE(TimerOf(r)->Enabled());
    EXPECT_FALSE(Button(r.start)->Enabled());
    EXPECT_TRUE(Button(r.stop)->Enabled());
    QTest::qWait(250);   // two and a half 100 ms ticks, had the timer stayed on
    EXPECT_EQ(fake::CallsOf("IdentifyMultipleTagEx").size(), 2u);
    Click(r.stop);
    EXPECT_TRUE(Button(r.start)->Enabled());
    EXPECT_FALSE(Button(r.stop)->Enabled());
}

TEST_F(IdentifyTest, SingleTagLineHoldsEveryIdAndLeavesTheList) {
    Connect();
    const Bytes a = Id(0x10, 12), b = Id(0xA0, 12);
    for (const Repeated &r : kRepeated) {
        SCOPED_TRACE(r.name);
        // Two records per reply: the single-tag line names both IDs, each trimmed to idBytes.
        PushRecords("IdentifySingleTagEx", {fake::Record(r.type, 1, a), fake::Record(r.type, 2, b)});
        Start(r, false, QStringLiteral("1"));
        WaitForEnd(r);
        EXPECT_EQ(LastMessage(), "Identify 2" + r.singleText + Hex(a, r.idBytes) + "; " + Hex(b, r.idBytes) + "; ");
    }
    // The last pass is TID, whose 8-byte limit shortens the 12-byte records to 10..17 and A0..A7.
    EXPECT_EQ(LastMessage(), "Identify 2 Tags Successfully ! TID is：10  11  12  13  14  15  16  17  ; "
                             "A0  A1  A2  A3  A4  A5  A6  A7  ; ");
    // Single-tag runs add no rows and leave panel 2 untouched.
    EXPECT_EQ(form->ListView1->Count(), 0);
    EXPECT_EQ(Panel(2), "");
}

TEST_F(IdentifyTest, MultipleTagLineAndFirstAndLaterSightings) {
    Connect();
    for (const Repeated &r : kRepeated) {
        SCOPED_TRACE(r.name);
        form->ListView1->Clear();
        // a has two bytes more than are keyed, so its second sighting, antenna 2, merges with the
        // first.
        const Bytes a = Id(0x30, r.idBytes + 2), b = Id(0x20, r.idBytes);   // a's extra bytes are not keyed
        PushRecords("IdentifyMultipleTagEx", {fake::Record(r.type, 1, a), fake::Record(r.type, 3, b)});
        PushRecords("IdentifyMultipleTagEx", {fake::Record(r.type, 2, a)});
        const size_t before = Messages().size();
        Start(r, true, QStringLiteral("2"));
        WaitForEnd(r);
        const auto calls = fake::CallsOf("IdentifyMultipleTagEx");
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls.back().args, (std::vector<int64_t>{1, r.type}));
        fake::ClearCalls();
        const Names all = Messages();
        const Names added(all.begin() + static_cast<long>(before), all.end());
        // The first tick logs 2 tags and the second logs 1; multiple-tag lines carry no IDs.
        EXPECT_EQ(added, (Names{"Identify 2 Tags Successfully ! ", "Identify 1 Tags Successfully ! "}));
        const std::string type = std::to_string(r.type);
        // b's text "20..." sorts before a's "30...". a keeps antenna 1 from its first sighting,
        // and its count rises to 2.
        EXPECT_EQ(ListRows(), (Rows{{Hex(b, r.idBytes), type, "3", "1"}, {Hex(a, r.idBytes), type, "1", "2"}}));
        EXPECT_EQ(Panel(2), "Tag Count：2");
    }
}

TEST_F(IdentifyTest, IsoAndTidWithTheSameEightBytesShareOneRow) {
    Connect();
    // Eight bytes matches the key length of both the ISO and the TID identification, so both
    // produce the same ID text.
    const Bytes id = Id(0xE0, 8);
    PushRecords("IdentifyMultipleTagEx", {fake::Record(TAG_ISO18000_6B, 1, id)});
    Start(kRepeated[0], true, QStringLiteral("1"));
    WaitForEnd(kRepeated[0]);
    PushRecords("IdentifyMultipleTagEx", {fake::Record(TAG_GEN2_TID, 2, id)});
    Start(kRepeated[2], true, QStringLiteral("1"));
    WaitForEnd(kRepeated[2]);
    // The first sighting's type and antenna stay; the count counts both.
    EXPECT_EQ(ListRows(), (Rows{{Hex(id, 8), "1", "1", "2"}}));
    EXPECT_EQ(Panel(2), "Tag Count：1");
}

TEST_F(IdentifyTest, RowsStayInOrderOfTheirIdText) {
    // Fed out of order, within one reply and across replies, with repeats in between.
    const std::vector<Bytes> ids = {Id(0xF0), Id(0x01), Id(0xA5), Id(0x0A), Id(0x10), Id(0x9F), Id(0xA0)};
    EpcTick({fake::Record(4, 1, ids[0]), fake::Record(4, 1, ids[1]), fake::Record(4, 1, ids[2])});
    EpcTick({fake::Record(4, 1, ids[3]), fake::Record(4, 1, ids[0]), fake::Record(4, 1, ids[4])});
    EpcTick({fake::Record(4, 1, ids[5]), fake::Record(4, 1, ids[6]), fake::Record(4, 1, ids[6])});
    std::vector<std::string> keys;
    for (const Row &row : ListRows()) keys.push_back(std::get<0>(row));
    EXPECT_EQ(keys, (Names{Hex(ids[1], 12), Hex(ids[3], 12), Hex(ids[4], 12), Hex(ids[5], 12), Hex(ids[6], 12),
                           Hex(ids[2], 12), Hex(ids[0], 12)}));
    EXPECT_EQ(std::get<3>(ListRows()[4]), "2");   // A0..: twice in one reply
    EXPECT_EQ(std::get<3>(ListRows()[6]), "2");   // F0..: in two replies
    EXPECT_EQ(Panel(2), "Tag Count：7");
}

// A failing call, a count of 0 and a count beyond the buffer: no line, no row; the multiple-tag
// tick still writes panel 2.
TEST_F(IdentifyTest, UnusableRepliesLogNothing) {
    Connect();
    // One row exists before the cases, so each case can show that it adds none and that the
    // multiple-tag tick rewrites panel 2 from the existing rows.
    EpcTick({fake::Record(4, 1, Id(0x40))});
    ASSERT_EQ(Panel(2), "Tag Count：1");
    const size_t before = Messages().size();
    struct Case {
        const char *what;
        ReaderStatus status;
        int count;
    };
    // Status 4 is a failing call, count 0 means no tags, and 101 is more than the buffer holds.
    // Each answer is queued for all four call paths.
    for (const Case &c : {Case{"failure", 4, 1}, Case{"none", 0, 0}, Case{"too many", 0, 101}}) {
        SCOPED_TRACE(c.what);
        fake::Answer answer{c.status, fake::Records({fake::Record(4, 1, Id(0x50))}), c.count};
        fake::Push("IdentifyMultipleTagEx", answer);
        // Panel 2 is blanked first, so the check below proves the tick wrote it again.
        form->StatusBar1->Panels(2)->SetText(QString());
        form->RadioButton4->SetChecked(true);
        Application->Dispatch([&] { form->Timer3Timer(form->Timer3); });
        EXPECT_EQ(Panel(2), "Tag Count：1");
        fake::Push("IdentifySingleTagEx", answer);
        form->RadioButton3->SetChecked(true);
        Application->Dispatch([&] { form->Timer3Timer(form->Timer3); });
        fake::Push("IdentifyMultipleTagVarEx", answer);
        form->RadioButton14->SetChecked(true);
        Click("BitBtn43");
        EXPECT_EQ(Panel(2), "Tag Count ：1");
        fake::Push("IdentifySingleTagVarEx", answer);
        form->RadioButton15->SetChecked(true);
        Click("BitBtn51");
    }
    EXPECT_EQ(Messages().size(), before);
    // Only the row from before the cases remains.
    EXPECT_EQ(form->ListView1->Count(), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(IdentifyTest, OneShotEpcKeysOnTwelveBytesWhateverTheIdLength) {
    Connect();
    form->RadioButton14->SetChecked(true);
    const Bytes shortId = Id(0x60, 8), longId = Id(0x70, 16);
    PushRecords("IdentifyMultipleTagVarEx", {fake::Record(4, 1, shortId), fake::Record(4, 2, longId)});
    Click("BitBtn43");
    const auto calls = fake::CallsOf("IdentifyMultipleTagVarEx");
    ASSERT_EQ(calls.size(), 1u);
    // The one-shot EPC identification asks for 6 words, and the multiple call is chosen by
    // RadioButton14.
    EXPECT_EQ(calls[0].args, (std::vector<int64_t>{1, TAG_GEN2_EPC, 6}));
    EXPECT_TRUE(fake::CallsOf("IdentifySingleTagVarEx").empty());
    EXPECT_EQ(LastMessage(), "Identify 2 Tags Successfully ! ");
    // Bytes past a short ID are whatever the record holds there: zeros from the fake.
    const Bytes shortKeyed = {0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0, 0, 0, 0};
    // Each row's key is the first 12 bytes: the 8-byte ID gets four zero bytes, and the 16-byte ID
    // is cut to 12.
    EXPECT_EQ(ListRows(), (Rows{{Hex(shortKeyed, 12), "4", "1", "1"}, {Hex(longId, 12), "4", "2", "1"}}));
    EXPECT_EQ(Panel(2), "Tag Count ：2");
}

TEST_F(IdentifyTest, OneShotTidTakesTheChosenLengthAndKeysOnEachRecordsOwn) {
    Connect();
    // The "5 " item passes a length of 5, trailing space and all.
    Choose("ComboBox21", "5 ");
    form->RadioButton16->SetChecked(true);
    const Bytes four = Id(0x80, 8), six = Id(0x80, 12);   // same first eight bytes, two lengths
    PushRecords("IdentifyMultipleTagVarEx", {fake::Record(6, 1, six), fake::Record(6, 3, four)});
    Click("BitBtn51");
    ASSERT_EQ(fake::CallsOf("IdentifyMultipleTagVarEx").size(), 1u);
    EXPECT_EQ(fake::CallsOf("IdentifyMultipleTagVarEx")[0].args, (std::vector<int64_t>{1, TAG_GEN2_TID, 5}));
    // Each record is keyed on its own length. Two IDs with the same first eight bytes make two
    // rows, and the shorter text sorts first.
    EXPECT_EQ(ListRows(), (Rows{{Hex(four, 8), "6", "3", "1"}, {Hex(six, 12), "6", "1", "1"}}));
    EXPECT_EQ(Panel(2), "Tag Count ：2");

    // A one-shot identification with 12 passes 12, starts no Timer4 run and leaves its button
    // enabled.
    Choose("ComboBox21", "12");
    Click("BitBtn51");
    EXPECT_EQ(fake::CallsOf("IdentifyMultipleTagVarEx").back().args, (std::vector<int64_t>{1, TAG_GEN2_TID, 12}));
    EXPECT_FALSE(form->Timer4->Enabled());
    EXPECT_TRUE(form->BitBtn51->Enabled());
}

TEST_F(IdentifyTest, OneShotSingleTagLinesShowEachRecordsLength) {
    Connect();
    const Bytes a = Id(0x01, 12), b = Id(0xB0, 4);
    PushRecords("IdentifySingleTagVarEx", {fake::Record(4, 1, a), fake::Record(4, 1, b)});
    Click("BitBtn43");
    EXPECT_EQ(fake::CallsOf("IdentifySingleTagVarEx").at(0).args, (std::vector<int64_t>{1, TAG_GEN2_EPC, 6}));
    // Each ID in the line uses its own record's length: 12 bytes for a and 4 for b.
    EXPECT_EQ(LastMessage(), "Identify 2 Tags Successfully ! EPC Is：" + Hex(a, 12) + "; " + Hex(b, 4) + "; ");

    // A record that claims more than it can hold shows the 30 bytes it has.
    TagRecord big = fake::Record(6, 1, Id(0x00, 30));
    // The claimed length of 200 is more than the record holds; the line shows the 30 bytes that
    // are there.
    big.idLength = 200;
    PushRecords("IdentifySingleTagVarEx", {big});
    Click("BitBtn51");
    // 4 is the TID length from ComboBox21's first item, still chosen.
    EXPECT_EQ(fake::CallsOf("IdentifySingleTagVarEx").at(1).args, (std::vector<int64_t>{1, TAG_GEN2_TID, 4}));
    EXPECT_EQ(LastMessage(), "Identify 1 Tags Successfully  ! TID Is：" + Hex(Id(0x00, 30), 30) + "; ");
    // Only the single-tag call is used; no rows are added and panel 2 is not written.
    EXPECT_TRUE(fake::CallsOf("IdentifyMultipleTagVarEx").empty());
    EXPECT_EQ(form->ListView1->Count(), 0);
    EXPECT_EQ(Panel(2), "");
}

TEST_F(IdentifyTest, DisconnectDuringARunLetsItCountDownSilently) {
    Connect();
    const Repeated &r = kRepeated[1];
    PushRecords("IdentifyMultipleTagEx", {fake::Record(4, 1, Id(0x11))});
    for (int i = 0; i < 3; ++i) fake::PushStatus("IdentifyMultipleTagEx", READER_ERR_HANDLE);   // the closed link
    // Count 4: one good reply and then three replies that fail on the closed link.
    Start(r, true, QStringLiteral("4"), QStringLiteral("100ms"));
    WaitForCalls("IdentifyMultipleTagEx", 1);
    const size_t before = Messages().size();
    Click("Button2");
    // Closing the link does not stop the running timer, and Start stays off while the run
    // continues.
    EXPECT_FALSE(Button(r.start)->Enabled());
    EXPECT_TRUE(Button(r.stop)->Enabled());
    EXPECT_TRUE(TimerOf(r)->Enabled());
    WaitForEnd(r);
    EXPECT_EQ(fake::CallsOf("IdentifyMultipleTagEx").size(), 4u);
    EXPECT_EQ(Messages().size(), before);
    EXPECT_EQ(Edit(r.count)->Text().toStdString(), "1");
    EXPECT_TRUE(Button(r.start)->Enabled());   // although no link is open
    EXPECT_FALSE(Button(r.stop)->Enabled());
    EXPECT_TRUE(form->Button1->Enabled());
    // Only the first reply gave a row, so panel 2 still counts one tag.
    EXPECT_EQ(Panel(2), "Tag Count：1");
}

TEST_F(IdentifyTest, ThreeRunsAtOnceFeedOneList) {
    Connect();
    PushRecords("IdentifyMultipleTagEx", {fake::Record(1, 1, Id(0x01, 8))});
    PushRecords("IdentifyMultipleTagEx", {fake::Record(4, 2, Id(0x02, 12))});
    PushRecords("IdentifyMultipleTagEx", {fake::Record(6, 3, Id(0x03, 8))});
    // All three runs start together with count 2 each, making six calls in all. Only three replies
    // are queued, each with a distinct ID.
    for (const Repeated &r : kRepeated) Start(r, true, QStringLiteral("2"));
    for (const Repeated &r : kRepeated) WaitForEnd(r);
    EXPECT_EQ(fake::CallsOf("IdentifyMultipleTagEx").size(), 6u);
    // The list and panel 2 are shared by all three identifications: three distinct IDs make three
    // rows.
    EXPECT_EQ(form->ListView1->Count(), 3);
    EXPECT_EQ(Panel(2), "Tag Count：3");
    for (const Repeated &r : kRepeated) EXPECT_TRUE(Button(r.start)->Enabled());
}

TEST_F(IdentifyTest, ClearInfoOnTheTagPageEmptiesTheList) {
    EpcTick({fake::Record(4, 1, Id(0x40)), fake::Record(4, 1, Id(0x41))});
    ChoosePage(form->PageControl4, 1);
    // BitBtn2 on page 1 of PageControl4 empties the list and sets panel 2 to a count of 0.
    Click("BitBtn2");
    EXPECT_EQ(form->ListView1->Count(), 0);
    EXPECT_EQ(Panel(2), "Tag Count：0");
    EpcTick({fake::Record(4, 2, Id(0x41))});
    // A tag seen before the clear starts again at count 1, with the new antenna 2.
    EXPECT_EQ(ListRows(), (Rows{{Hex(Id(0x41), 12), "4", "2", "1"}}));
}
