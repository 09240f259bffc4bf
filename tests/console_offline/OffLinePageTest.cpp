// The "Off-Line Function" and "I/O Operation" pages against the recording fake of the library.
#include <QTemporaryDir>

#include <cstring>

#include "ConsoleFixture.h"
#include "ReaderTime.h"

namespace {

using test::ReaderTime;

// Builds one record as the fake library hands it back. The ID must fit in the record's id array,
// and its length is narrowed to a byte.
OffLineRecord Record(const ReaderDateTime &time, uint8_t type, std::vector<uint8_t> id) {
    OffLineRecord r{};
    r.time = time;
    r.type = type;
    r.idLength = static_cast<uint8_t>(id.size());
    // Bytes past the ID length are set, to show that the line takes the type's count of bytes.
    std::memset(r.id, 0xEE, sizeof r.id);
    std::memcpy(r.id, id.data(), id.size());
    return r;
}

// Lays the records end to end as one raw buffer, which is the form in which the fake answers a
// GetOLData call. The copy is skipped for an empty list, so no records gives an empty buffer.
std::vector<uint8_t> Bytes(const std::vector<OffLineRecord> &records) {
    std::vector<uint8_t> out(records.size() * sizeof(OffLineRecord));
    if (!records.empty()) std::memcpy(out.data(), records.data(), out.size());
    return out;
}

// The platform's text of a date and time, as the console's lines show it.
std::string Shown(int y, int mo, int d, int h, int mi, int s) {
    return DateTimeToStr(QDateTime(QDate(y, mo, d), QTime(h, mi, s))).toStdString();
}

// A twelve-byte and an eight-byte ID. The expected lines show them as upper-case hex digits with
// no separators.
const std::vector<uint8_t> kEpc = {0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0x00, 0x00, 0x00, 0x01};
const std::vector<uint8_t> kUid = {0xE0, 0x04, 0x01, 0x00, 0x00, 0x00, 0xA0, 0x01};

// Adds readers for what the read and the relay buttons change: the lines of Memo2, the count
// caption and the four relay groups.
class OffLinePageTest : public ConsoleFixture {
protected:
    std::vector<std::string> Memo2Lines() const {
        std::vector<std::string> lines;
        for (const QString &line : form->Memo2->Lines()->ToStringList()) lines.push_back(line.toStdString());
        return lines;
    }
    // Label35 holds the number that the last successful listing set. Label33 is only its caption.
    std::string Count() const { return form->Label35->Caption().toStdString(); }
    // The groups come in the order of relays 1 to 4. Each item index is 0 for "ON" and 1 for
    // "OFF", as in their item lists.
    std::vector<int> Relays() const {
        return {form->RadioGroup1->ItemIndex(), form->RadioGroup2->ItemIndex(), form->RadioGroup5->ItemIndex(),
                form->RadioGroup6->ItemIndex()};
    }
};

// Buttons marked linkBound start disabled. Connect enables all of them, and clicking Button2
// disables exactly those again.
TEST_F(OffLinePageTest, ControlsStartAsTheLayoutSays) {
    struct Button {
        const char *name, *caption;
        TBitBtnKind kind;
        bool linkBound;
    } buttons[] = {
        {"BitBtn42", "Set", bkYes, true},           {"BitBtn6", "Set DateTime", bkCustom, true},
        {"BitBtn30", "Get DateTime", bkCustom, true}, {"BitBtn31", "Save To File", bkCustom, false},
        {"BitBtn32", "Read From Reader", bkCustom, true}, {"BitBtn33", "Quit", bkClose, false},
        {"BitBtn11", "Setup", bkOK, true},          {"BitBtn41", "Query", bkHelp, true},
    };
    for (const Button &b : buttons) {
        SCOPED_TRACE(b.name);
        auto *button = Get<TBitBtn>(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Caption().toStdString(), b.caption);
        EXPECT_EQ(button->Kind(), b.kind);
        EXPECT_EQ(button->Enabled(), !b.linkBound);
    }
    EXPECT_EQ(Get<TLabel>("Label33")->Caption().toStdString(), "Off-Line Count：");
    EXPECT_EQ(Count(), "0");
    EXPECT_EQ(Get<TGroupBox>("GroupBox18")->Caption().toStdString(), "Off-Line Setting");
    EXPECT_EQ(Get<TRadioButton>("RadioButton11")->Caption().toStdString(), "Enable Off-line");
    EXPECT_TRUE(form->RadioButton11->Checked());
    EXPECT_EQ(Get<TRadioButton>("RadioButton12")->Caption().toStdString(), "Disable Off-Line");
    EXPECT_FALSE(form->RadioButton12->Checked());
    EXPECT_TRUE(form->Memo2->ReadOnly());
    EXPECT_TRUE(form->Memo2->Lines()->ToStringList().isEmpty());
    ASSERT_EQ(form->Memo2->PopupMenu(), form->PopupMenu1);
    EXPECT_EQ(form->MenuItem2->Caption().toStdString(), "Clear");
    const char *relays[] = {"Relay 1", "Relay 2", "Relay 3", "Relay 4"};
    const TRadioGroup *groups[] = {form->RadioGroup1, form->RadioGroup2, form->RadioGroup5, form->RadioGroup6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(groups[i]->Caption().toStdString(), relays[i]);
        EXPECT_EQ(groups[i]->ItemList(), (QStringList{"ON", "OFF"}));
    }
    // All four relays start on index 1, which is "OFF".
    EXPECT_EQ(Relays(), (std::vector<int>{1, 1, 1, 1}));

    Connect();
    for (const Button &b : buttons) EXPECT_TRUE(Get<TBitBtn>(b.name)->Enabled()) << b.name;
    Click("Button2");
    for (const Button &b : buttons) EXPECT_EQ(Get<TBitBtn>(b.name)->Enabled(), !b.linkBound) << b.name;
}

// The first click is sent with RadioButton11 checked and the default status, so it succeeds. The
// second is sent with RadioButton12 checked and a pushed status of 1, so it fails.
TEST_F(OffLinePageTest, OffLineModeSwitch) {
    Connect();
    Click("BitBtn42");
    form->RadioButton12->setChecked(true);
    fake::PushStatus("SetOLEnable", 1);
    Click("BitBtn42");
    const auto calls = fake::CallsOf("SetOLEnable");
    ASSERT_EQ(calls.size(), 2u);
    // The arguments are the handle and then 1 or 0 for the checked choice.
    EXPECT_EQ(calls[0].args, (std::vector<int64_t>{1, 1}));
    EXPECT_EQ(calls[1].args, (std::vector<int64_t>{1, 0}));
    // The four connection lines come first, then one outcome line for each click in order.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Program Running... !", "Open Reader Successfully !",
                                                     "Reader Firmware Version is V 0.0.0.0 !",
                                                     "Reader SDK Version id V 0.0.0.0 !",
                                                     "Setup Off-Line Function Successfully !",
                                                     "Setup Off-Line Function Failedly !"}));
}

TEST_F(OffLinePageTest, ReadListsEachRecordAsALine) {
    const std::string epcLine = "  4*300833B2DDD9014000000001";
    std::vector<OffLineRecord> many;
    // The seconds cycle through i % 60, so the 201 times repeat. This checks that the listing goes
    // past the 100 passed in the call.
    for (int i = 0; i < 201; ++i) many.push_back(Record(ReaderTime(2024, 3, 11, 10, 20, i % 60), TAG_GEN2_EPC, kEpc));
    std::vector<std::string> manyLines;
    for (int i = 0; i < 201; ++i) manyLines.push_back(Shown(2024, 3, 11, 10, 20, i % 60) + epcLine);

    struct Case {
        const char *what;
        fake::Answer answer;
        std::vector<std::string> lines;
        std::string count;
    } cases[] = {
        {"each type",
         {0,
          Bytes({Record(ReaderTime(2024, 3, 11, 10, 20, 30), TAG_ISO18000_6B, kUid),
                 Record(ReaderTime(2024, 3, 11, 10, 20, 31), TAG_GEN2_EPC, kEpc),
                 Record(ReaderTime(2024, 3, 11, 10, 20, 32), TAG_GEN2_TID, {0xE2, 0x80, 0x11, 0x05, 0, 0, 0, 7}),
                 Record(ReaderTime(2024, 3, 11, 10, 20, 33), 9, {1, 2, 3}),
                 // Only the low 16 bits of the year count.
                 Record(ReaderTime(0x10000 + 2025, 12, 31, 23, 59, 59), TAG_ISO18000_6B, kUid)}),
          -1},
         {Shown(2024, 3, 11, 10, 20, 30) + "  1*E00401000000A001", Shown(2024, 3, 11, 10, 20, 31) + epcLine,
          Shown(2024, 3, 11, 10, 20, 32) + "  6*E280110500000007",
          Shown(2024, 3, 11, 10, 20, 33) + "  010203EEEEEEEEEEEEEEEEEE",
          Shown(2025, 12, 31, 23, 59, 59) + "  1*E00401000000A001"},
         "5"},
        {"midnight shows the date alone",
         {0, Bytes({Record(ReaderTime(2024, 3, 11, 0, 0, 0), TAG_GEN2_EPC, kEpc)}), -1},
         {DateToStr(QDate(2024, 3, 11)).toStdString() + epcLine},
         "1"},
        {"no records", {0, {}, 0}, {}, "0"},
        {"a failed read leaves no count", {1, {}, 0}, {}, "0"},
        {"201 records", {0, Bytes(many), -1}, manyLines, "201"},
        {"a count beyond the buffer lists the buffer", {0, Bytes(many), 5000}, manyLines, "201"},
    };
    Connect();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A stale line is added before each case. Because the expected lines never hold it, every
        // read, including a failed or empty one, must clear Memo2 first.
        form->Memo2->Lines()->Add(QStringLiteral("from before"));
        // Calls and the log size are reset per case, so only this click's GetOLData call and any
        // new messages are checked.
        fake::ClearCalls();
        const size_t logged = Messages().size();
        fake::Push("GetOLData", c.answer);
        Click("BitBtn32");
        EXPECT_EQ(Memo2Lines(), c.lines);
        EXPECT_EQ(Count(), c.count);
        const auto calls = fake::CallsOf("GetOLData");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args, (std::vector<int64_t>{1, 100, 1}));   // handle, count 100, a flag byte
        EXPECT_EQ(Messages().size(), logged);                            // never a log line
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

TEST_F(OffLinePageTest, ARecordThatIsNoDateStopsTheListingWithTheConversionError) {
    Connect();
    // This first read of one good record sets the count to "1". That lets the check below see that
    // the failing read left the count alone.
    fake::Push("GetOLData", {0, Bytes({Record(ReaderTime(2024, 3, 11, 10, 20, 30), TAG_GEN2_EPC, kEpc)}), -1});
    Click("BitBtn32");
    ASSERT_EQ(Count(), "1");
    // The second record has month 0. The listing stops there, so the first record shows and the
    // third never does.
    fake::Push("GetOLData", {0,
                             Bytes({Record(ReaderTime(2024, 3, 11, 10, 20, 30), TAG_ISO18000_6B, kUid),
                                    Record(ReaderTime(2024, 0, 15, 8, 30, 5), TAG_GEN2_EPC, kEpc),
                                    Record(ReaderTime(2024, 3, 11, 10, 20, 32), TAG_GEN2_EPC, kEpc)}),
                             -1});
    Click("BitBtn32");
    EXPECT_EQ(Memo2Lines(), (std::vector<std::string>{Shown(2024, 3, 11, 10, 20, 30) + "  1*E00401000000A001"}));
    EXPECT_EQ(Count(), "1");   // the number of the read before
    ASSERT_EQ(errors.size(), 1u);
    // The error quotes the text built for the date between doubled quotes. It starts with the year
    // and holds the hour 8 with a leading space.
    EXPECT_TRUE(QString::fromStdString(errors[0]).startsWith(QStringLiteral("''2024"))) << errors[0];
    EXPECT_TRUE(QString::fromStdString(errors[0]).endsWith(QStringLiteral("'' is not a valid date and time")))
        << errors[0];
    EXPECT_TRUE(QString::fromStdString(errors[0]).contains(QStringLiteral(" 8"))) << errors[0];
}

// Clear on the memo's popup menu touches only Memo2. Label35 still shows the 2 from the read.
TEST_F(OffLinePageTest, ClearEmptiesTheListAndKeepsTheCount) {
    Connect();
    fake::Push("GetOLData", {0,
                             Bytes({Record(ReaderTime(2024, 3, 11, 10, 20, 30), TAG_ISO18000_6B, kUid),
                                    Record(ReaderTime(2024, 3, 11, 10, 20, 31), TAG_GEN2_EPC, kEpc)}),
                             -1});
    Click("BitBtn32");
    form->MenuItem2->Click();
    EXPECT_TRUE(Memo2Lines().empty());
    EXPECT_EQ(Count(), "2");
}

TEST_F(OffLinePageTest, SaveToFileWritesTheListInCrLfLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("offline.txt"));
    // The hook stands in for the dialog and answers with a path in the temporary folder. It is
    // removed after the click so later tests get the plain dialog.
    TOpenDialog::SetTestHook([&](TOpenDialog &dialog) {
        dialog.SetFileName(path);
        return true;
    });
    Connect();
    fake::Push("GetOLData", {0,
                             Bytes({Record(ReaderTime(2024, 3, 11, 10, 20, 30), TAG_ISO18000_6B, kUid),
                                    Record(ReaderTime(2024, 3, 11, 10, 20, 31), TAG_GEN2_EPC, kEpc)}),
                             -1});
    Click("BitBtn32");
    const size_t logged = Messages().size();
    Click("BitBtn31");
    TOpenDialog::SetTestHook({});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each memo line is written followed by CR LF, including the last one.
    EXPECT_EQ(f.readAll().toStdString(), Shown(2024, 3, 11, 10, 20, 30) + "  1*E00401000000A001\r\n" +
                                             Shown(2024, 3, 11, 10, 20, 31) + "  4*300833B2DDD9014000000001\r\n");
    // Saving adds no log message.
    EXPECT_EQ(Messages().size(), logged);
}

// The set is checked against the PC clock read around the click. Reading is then checked through
// cases that each start from a panel marked "unchanged".
TEST_F(OffLinePageTest, ClockIsSetFromThePcAndReadIntoPanel3) {
    Connect();
    const QDateTime before = Now();
    Click("BitBtn6");
    const QDateTime after = Now();
    auto sets = fake::CallsOf("SetReaderDateTime");
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].data.size(), sizeof(ReaderDateTime));
    ReaderDateTime sent;
    std::memcpy(&sent, sets[0].data.data(), sizeof sent);
    // The bytes the fake recorded are read back as a ReaderDateTime, and the date and time are
    // rebuilt from them.
    const QDateTime set(QDate(int(sent.year), sent.month, sent.day), QTime(sent.hour, sent.minute, sent.second));
    // The reader time has whole seconds only, so the lower bound drops the milliseconds of
    // `before`. For example, 10:20:30.700 becomes 10:20:30.
    EXPECT_GE(set, before.addMSecs(-before.time().msec()));
    EXPECT_LE(set, after);
    EXPECT_EQ(LastMessage(), "Setup Reader Date and Time Successfully !");
    // Status 3 counts as a failure just as 1 does.
    fake::PushStatus("SetReaderDateTime", 3);
    Click("BitBtn6");
    EXPECT_EQ(LastMessage(), "Setup Reader Date and Time Failedly !");

    // Serializes a ReaderDateTime into the raw bytes that the fake returns for GetReaderDateTime.
    auto clock = [](const ReaderDateTime &t) {
        std::vector<uint8_t> bytes(sizeof t);
        std::memcpy(bytes.data(), &t, sizeof t);
        return bytes;
    };
    struct Case {
        const char *what;
        fake::Answer answer;
        std::string panel;     // panel 3 after the click
        std::string message;   // last log message, "" when none was added
        bool error;
    } cases[] = {
        {"good", {0, clock(ReaderTime(2024, 3, 11, 10, 20, 30)), -1}, Shown(2024, 3, 11, 10, 20, 30),
         "Query Reader Date and Time Successfully !", false},
        {"midnight", {0, clock(ReaderTime(2024, 3, 12, 0, 0, 0)), -1}, DateToStr(QDate(2024, 3, 12)).toStdString(),
         "Query Reader Date and Time Successfully !", false},
        {"failed", {1, clock(ReaderTime(2030, 1, 1, 1, 1, 1)), -1}, "unchanged", "Query Reader Date and Time Failedly !",
         false},
        {"no valid date", {0, clock(ReaderTime(2024, 2, 30, 1, 1, 1)), -1}, "unchanged", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Marks the panel so that a case can see whether the click wrote to it.
        form->StatusBar1->Panels(3)->SetText(QStringLiteral("unchanged"));
        errors.clear();
        const size_t logged = Messages().size();
        fake::Push("GetReaderDateTime", c.answer);
        Click("BitBtn30");
        EXPECT_EQ(Panel(3), c.panel);
        if (c.message.empty())
            EXPECT_EQ(Messages().size(), logged);
        else
            EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(errors.size(), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_NE(errors[0].find("is not a valid date and time"), std::string::npos);
        }
    }
}

TEST_F(OffLinePageTest, RelaysAreSetAndReadByTheirBits) {
    Connect();
    // Relays 1 and 3 are set ON.
    form->RadioGroup1->SetItemIndex(0);
    form->RadioGroup5->SetItemIndex(0);
    Click("BitBtn11");
    fake::PushStatus("SetRelayState", 1);
    Click("BitBtn11");
    const auto sets = fake::CallsOf("SetRelayState");
    ASSERT_EQ(sets.size(), 2u);
    // Relay i is bit i-1, and ON sets the bit. Relays 1 and 3 ON gives 0b0101 = 0x05, and 0x0F
    // covers all four relays. Only the first, successful call's arguments are checked.
    EXPECT_EQ(sets[0].args, (std::vector<int64_t>{1, 0x0F, 0x05}));
    EXPECT_EQ(LastMessage(), "Setup Relay State Failedly !");
    EXPECT_EQ(Messages()[Messages().size() - 2], "Setup Relay State Successfully !");

    struct Case {
        fake::Answer answer;
        std::vector<int> groups;
        const char *message;
    } cases[] = {
        {{0, {0x0A}, -1}, {1, 0, 1, 0}, "Query Realy State Successfully !"},
        {{0, {0xF5}, -1}, {0, 1, 0, 1}, "Query Realy State Successfully !"},   // only the low four bits
        {{1, {0x0F}, -1}, {0, 1, 0, 1}, "Query Relay State Failedly !"},       // groups stay
    };
    for (const Case &c : cases) {
        fake::Push("GetRelayState", c.answer);
        Click("BitBtn41");
        EXPECT_EQ(Relays(), c.groups) << c.message;
        EXPECT_EQ(LastMessage(), c.message);
    }
    EXPECT_TRUE(errors.empty());
}

// Enter on a choice of the page clicks the page's default button: "Set" on "Off-Line Function",
// "Setup" on "I/O Operation".
TEST_F(OffLinePageTest, EnterClicksThePagesDefaultButton) {
    Connect();
    // Processing events lets the page switch take effect before the key is pressed.
    ChoosePage(form->PageControl1, 2);
    QApplication::processEvents();
    form->RadioButton12->setChecked(true);
    // Return on the checked "Disable Off-Line" choice clicks "Set", which sends 0.
    Press(form->RadioButton12, Qt::Key_Return);
    EXPECT_EQ(fake::Names(), (std::vector<std::string>{"SetOLEnable"}));
    ASSERT_EQ(fake::Calls().size(), 1u);
    EXPECT_EQ(fake::Calls()[0].args, (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(LastMessage(), "Setup Off-Line Function Successfully !");

    ChoosePage(form->PageControl1, 4);
    QApplication::processEvents();
    // Calls are cleared so that only the call made by the Return press on the I/O page is listed.
    fake::ClearCalls();
    Press(form->RadioGroup1->Button(0), Qt::Key_Return);
    EXPECT_EQ(fake::Names(), (std::vector<std::string>{"SetRelayState"}));
    EXPECT_EQ(LastMessage(), "Setup Relay State Successfully !");
    EXPECT_TRUE(errors.empty());
}

}  // namespace
