// The "ID Match" page against the recording fake: its controls, the sorted insertion, the
// collection tick, the download's records, the upload loop and the file load.
#include <QFile>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "ConsoleFixture.h"
#include "FakeIdMatch.h"
#include "SimProcess.h"

namespace {

class IdMatchTest : public ConsoleFixture {
protected:
    // Removes the dialog hook first, so a file chosen in one test is not answered in the next.
    void TearDown() override {
        TOpenDialog::SetTestHook({});
        ConsoleFixture::TearDown();
    }

    // Replaces the memo's whole text, one entry per line; an empty list leaves the memo empty.
    void SetList(const QStringList &lines) { form->Memo3->SetText(lines.join(QLatin1Char('\n'))); }
    QStringList List() const { return form->Memo3->Lines()->ToStringList(); }
    std::string Count() const { return form->Label32->Caption().toStdString(); }

    // The open dialog answers with this file (or is cancelled with an empty name).
    void ChooseFile(const std::string &path) {
        TOpenDialog::SetTestHook([path](TOpenDialog &dialog) {
            if (path.empty()) return false;
            dialog.SetFileName(QString::fromStdString(path));
            return true;
        });
    }

    // Reads the byte buffer recorded with a call as whole TagRecords. Integer division drops a
    // trailing partial record. The copy is skipped when no record fits, so an empty buffer is
    // never read.
    static std::vector<TagRecord> RecordsOf(const fake::Call &call) {
        std::vector<TagRecord> records(call.data.size() / sizeof(TagRecord));
        if (!records.empty()) std::memcpy(records.data(), call.data.data(), records.size() * sizeof(TagRecord));
        return records;
    }

    // Formats n bytes with the form's own hex routine, for readable failure messages.
    static std::string Hex(const uint8_t *bytes, int n) { return TForm1::BytesToHex(bytes, n, false).toStdString(); }
};

TEST_F(IdMatchTest, PageControlsAtStart) {
    struct Button {
        const char *name;
        const char *caption;
        TBitBtnKind kind;
        bool enabled;
    };
    const Button buttons[] = {
        {"BitBtn39", "Start", bkOK, false},           {"BitBtn40", "Stop", bkCancel, false},
        {"BitBtn34", "Load From File...", bkCustom, true}, {"BitBtn35", "Save To File", bkCustom, true},
        {"BitBtn36", "Load From Reader", bkCustom, false}, {"BitBtn37", "Download", bkCustom, false},
        {"BitBtn38", "Quit", bkClose, true},
    };
    // Each button must exist with the listed caption, kind and enabled state; the name is streamed
    // so a failure names the button.
    for (const Button &b : buttons) {
        auto *button = Get<TBitBtn>(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Caption().toStdString(), b.caption) << b.name;
        EXPECT_EQ(button->Kind(), b.kind) << b.name;
        EXPECT_EQ(button->Enabled(), b.enabled) << b.name;
    }
    EXPECT_EQ(form->Label25->Caption().toStdString(), "IDM Count:");
    EXPECT_EQ(Count(), "0");
    EXPECT_TRUE(form->Memo3->ReadOnly());
    EXPECT_EQ(form->Memo3->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(List().isEmpty());
    EXPECT_EQ(form->Memo3->PopupMenu(), form->PopupMenu6);
    EXPECT_EQ(form->Clear1->Caption().toStdString(), "Clear");
    EXPECT_EQ(form->RadioGroup4->Caption().toStdString(), "Tag Type");
    EXPECT_EQ(form->RadioGroup4->ItemList(), (QStringList{"ISO18000-6B", "GEN2   EPC", "GEN2  TID"}));
    EXPECT_EQ(form->RadioGroup4->ItemIndex(), 0);
    // The collection timer ticks every 100 ms and is off until Start.
    EXPECT_EQ(form->Timer7->Interval(), 100);
    EXPECT_FALSE(form->Timer7->Enabled());
    EXPECT_EQ(form->OpenDialog1->Filter().toStdString(), "Any File(*.*)|*.*|Text File(*.Txt)|*.Txt");
    EXPECT_EQ(form->OpenDialog1->DefaultExt().toStdString(), "txt");
    EXPECT_EQ(form->OpenDialog1->FileName().toStdString(), "Data.txt");

    // Start, Load From Reader and Download follow the link; Stop does not.
    Connect();
    // Connecting enables only the three reader buttons. Stop stays disabled because no collection
    // runs yet.
    for (const char *name : {"BitBtn39", "BitBtn36", "BitBtn37"}) EXPECT_TRUE(Get<TBitBtn>(name)->Enabled()) << name;
    EXPECT_FALSE(form->BitBtn40->Enabled());
    // Button2 disconnects, and the three reader buttons are disabled again.
    Click("Button2");
    for (const char *name : {"BitBtn39", "BitBtn36", "BitBtn37"}) EXPECT_FALSE(Get<TBitBtn>(name)->Enabled()) << name;
}

TEST_F(IdMatchTest, InsertIdSortedTable) {
    QStringList long300;
    // 300 ascending "4*" lines with 24 zero-padded decimal digits. A "6*" line sorts after all of
    // them and is appended at the end.
    for (int i = 0; i < 300; ++i) long300 << QStringLiteral("4*%1").arg(i, 24, 10, QLatin1Char('0'));
    struct Case {
        const char *name;
        QStringList before;
        QString line;
        int length;
        QStringList after;
    };
    const Case cases[] = {
        {"empty list takes the line", {}, "1*E00400004A5B6C7D", 18, {"1*E00400004A5B6C7D"}},
        {"duplicate leaves the list", {"1*E00400004A5B6C7D"}, "1*E00400004A5B6C7D", 18, {"1*E00400004A5B6C7D"}},
        {"ISO line between the ISO and the EPC line",
         {"1*E004000011111111", "4*300833B2DDD9014000000001"},
         "1*E00400004A5B6C7D",
         18,
         {"1*E004000011111111", "1*E00400004A5B6C7D", "4*300833B2DDD9014000000001"}},
        {"first place", {"4*300833B2DDD9014000000002"}, "4*300833B2DDD9014000000001", 26,
         {"4*300833B2DDD9014000000001", "4*300833B2DDD9014000000002"}},
        {"end of a 300-line list", long300, "6*E280110500000001", 26, long300 + QStringList{"6*E280110500000001"}},
        // Only L characters count: a loaded line longer than that is the same ID.
        {"longer line equal within L", {"1*E00400004A5B6C7DFF"}, "1*E00400004A5B6C7D", 18, {"1*E00400004A5B6C7DFF"}},
        // A shorter text ends the comparison and sorts first.
        {"shorter loaded line sorts first", {"1*E004", "4*X"}, "1*E00400004A5B6C7D", 18,
         {"1*E004", "1*E00400004A5B6C7D", "4*X"}},
        // Every line is walked, whatever its length: the new line goes before the first greater one.
        {"walk past short and empty lines", {"", "1", "4*3008", "6*E2"}, "4*300833B2DDD9014000000001", 26,
         {"", "1", "4*3008", "4*300833B2DDD9014000000001", "6*E2"}},
        // Case matters, and bytes above 127 sort after every ASCII character.
        {"case-sensitive", {"1*e004000011111111"}, "1*E004000011111111", 18,
         {"1*E004000011111111", "1*e004000011111111"}},
        {"unsigned bytes", {QStringLiteral("1*\u00E9")}, "1*E004000011111111", 18,
         {"1*E004000011111111", QStringLiteral("1*\u00E9")}},
    };
    // Each case starts from its own memo contents. The new line is compared over its first
    // c.length characters: 18 is "1*" plus 16 hex digits, 26 is "4*" plus 24.
    for (const Case &c : cases) {
        SetList(c.before);
        form->InsertIdSorted(c.line, c.length);
        EXPECT_EQ(List(), c.after) << c.name;
    }
}

TEST_F(IdMatchTest, CollectionTicksAddSortedLinesAndCount) {
    Connect();
    const size_t logged = Messages().size();
    form->RadioGroup4->SetItemIndex(1);
    Click("BitBtn39");
    EXPECT_TRUE(form->Timer7->Enabled());
    EXPECT_FALSE(form->BitBtn39->Enabled());
    EXPECT_TRUE(form->BitBtn40->Enabled());
    // From here the timer is off and Timer7Timer is called directly, so each tick consumes exactly
    // one queued answer.
    form->Timer7->SetEnabled(false);   // ticks by hand from here

    auto id = [](std::vector<uint8_t> bytes) {
        fake::Answer a;
        bytes.resize(READER_IDENTIFY_ONE_BYTES, 0xEE);   // what lies past the ID is not shown
        a.out = bytes;
        return a;
    };
    // Four ticks take, in order, EPC ...02, EPC ...01, a repeat of ...01 and a failing status 3.
    // The repeat is not inserted twice, and the failure adds no line, so two sorted lines remain.
    fake::Push("IdentifySingleTag", id({0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0, 0, 0, 2}));
    fake::Push("IdentifySingleTag", id({0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0, 0, 0, 1}));
    fake::Push("IdentifySingleTag", id({0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0, 0, 0, 1}));
    fake::PushStatus("IdentifySingleTag", 3);
    for (int i = 0; i < 4; ++i) form->Timer7Timer(form->Timer7);
    EXPECT_EQ(List(), (QStringList{"4*300833B2DDD9014000000001", "4*300833B2DDD9014000000002"}));
    EXPECT_EQ(Count(), "2");

    // The type follows the choice at the next tick; ISO and TID lines show 8 bytes.
    form->RadioGroup4->SetItemIndex(0);
    // Item 0 (ISO18000-6B) makes the line prefix 1; the 8 ID bytes give 16 hex digits.
    fake::Push("IdentifySingleTag", id({0xE0, 0x04, 0x01, 0, 0, 0, 0xA0, 0x01}));
    form->Timer7Timer(form->Timer7);
    form->RadioGroup4->SetItemIndex(2);
    // Item 2 (GEN2 TID) makes the line prefix 6, also with 8 bytes.
    fake::Push("IdentifySingleTag", id({0xE2, 0x80, 0x11, 0x05, 0, 0, 0, 1}));
    form->Timer7Timer(form->Timer7);
    EXPECT_EQ(List(), (QStringList{"1*E00401000000A001", "4*300833B2DDD9014000000001", "4*300833B2DDD9014000000002",
                                   "6*E280110500000001"}));
    // The second argument of each identify call is the tag type: 4 for item 1, 1 for item 0 and 6
    // for item 2, read at the time of each tick.
    std::vector<int64_t> types;
    for (const auto &c : fake::CallsOf("IdentifySingleTag")) types.push_back(c.args.at(1));
    EXPECT_EQ(types, (std::vector<int64_t>{4, 4, 4, 4, 1, 6}));

    // A tick whose call fails still shows the line count, even after the list was cleared.
    form->Clear1->Click();
    EXPECT_EQ(Count(), "4");
    fake::PushStatus("IdentifySingleTag", 3);
    form->Timer7Timer(form->Timer7);
    EXPECT_EQ(Count(), "0");
    EXPECT_EQ(Messages().size(), logged) << "collection logs nothing";
    EXPECT_TRUE(errors.empty());
}

TEST_F(IdMatchTest, StartAndStopTheTimer) {
    Connect();
    Click("BitBtn39");
    // With the real timer running, at least two ticks must reach the reader. Item 0 is still
    // selected, so the first tick asks for ISO18000-6B.
    ASSERT_TRUE(WaitFor([] { return fake::CallsOf("IdentifySingleTag").size() >= 2; }));
    EXPECT_EQ(fake::CallsOf("IdentifySingleTag").at(0).args.at(1), TAG_ISO18000_6B);

    // Esc in the list is the memo's; elsewhere on the page it stops the collection.
    ChoosePage(form->PageControl1, 3);
    Press(form->Memo3, Qt::Key_Escape);
    EXPECT_TRUE(form->Timer7->Enabled());
    // A radio button is a page widget outside the memo, so Esc there stops the collection and
    // swaps the Start and Stop states.
    Press(form->RadioGroup4->Button(0), Qt::Key_Escape);
    EXPECT_FALSE(form->Timer7->Enabled());
    EXPECT_TRUE(form->BitBtn39->Enabled());
    EXPECT_FALSE(form->BitBtn40->Enabled());

    // Disconnect leaves a running collection alone; Stop still ends it and enables Start.
    Click("BitBtn39");
    // Button2 disconnects while the timer runs, and the timer stays enabled.
    Click("Button2");
    EXPECT_TRUE(form->Timer7->Enabled());
    EXPECT_FALSE(form->BitBtn39->Enabled());
    Click("BitBtn40");
    EXPECT_FALSE(form->Timer7->Enabled());
    EXPECT_TRUE(form->BitBtn39->Enabled());
}

TEST_F(IdMatchTest, DownloadRecordsTable) {
    // Builds a zeroed record with the given type and leading ID bytes; bytes beyond the given ones
    // stay 0.
    auto rec = [](uint8_t type, std::vector<uint8_t> id) {
        TagRecord r{};
        r.type = type;
        std::copy(id.begin(), id.end(), r.id);
        return r;
    };
    struct Case {
        const char *name;
        QStringList lines;
        int idLength;
        std::vector<TagRecord> records;
    };
    // The third argument follows the last line's type: 8 after a type 1 or 6 line, 12 after any
    // other type, and 12 for an empty list. In the digit rule, 'a' (42) and 'B' (11) make 42 * 16
    // + 11 = 683, which wraps to 171.
    const Case cases[] = {
        {"one TID line", {"6*E280110500000001"}, 8, {rec(6, {0xE2, 0x80, 0x11, 0x05, 0, 0, 0, 1})}},
        {"last line EPC",
         {"1*E00401000000A001", "4*300833B2DDD9014000000001"},
         12,
         {rec(1, {0xE0, 0x04, 0x01, 0, 0, 0, 0xA0, 0x01}),
          rec(4, {0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0, 0, 0, 1})}},
        {"last line ISO", {"4*300833B2DDD9014000000001", "1*E00401000000A001"}, 8,
         {rec(4, {0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0, 0, 0, 1}),
          rec(1, {0xE0, 0x04, 0x01, 0, 0, 0, 0xA0, 0x01})}},
        // Any character has a value: "a" is 42, "G" 16, "Z" 35; bytes wrap at 256.
        {"digit rule", {"4*aBGZ0FF0"}, 12, {rec(4, {uint8_t(42 * 16 + 11), uint8_t(16 * 16 + 35), 0x0F, 0xF0})}},
        {"characters after the ID are ignored", {"1*0102030405060708FFFF"}, 8, {rec(1, {1, 2, 3, 4, 5, 6, 7, 8})}},
        {"short line takes 0 for its missing digits", {"", "1*E00"}, 8, {rec(0, {}), rec(1, {0xE0, 0})}},
        {"another type takes 12 bytes", {"9*0102030405060708090A0B0C"}, 12,
         {rec(9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})}},
        {"empty list", {}, 12, {}},
    };
    Connect();
    for (const Case &c : cases) {
        fake::ClearCalls();
        // The log is cleared for each case, so exactly two messages must appear per download.
        form->Memo1->Clear();
        SetList(c.lines);
        // Label32 is set to 7 before clicking, so a download that rewrote the count would be
        // caught.
        form->Label32->SetCaption(QStringLiteral("7"));
        Click("BitBtn37");
        const auto calls = fake::CallsOf("SetIdmData");
        ASSERT_EQ(calls.size(), 1u) << c.name;
        // Every case passes 1 and 1 first, then the ID length and the record count.
        EXPECT_EQ(calls[0].args, (std::vector<int64_t>{1, 1, c.idLength, int64_t(c.records.size())})) << c.name;
        const auto sent = RecordsOf(calls[0]);
        ASSERT_EQ(sent.size(), c.records.size()) << c.name;
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_EQ(std::memcmp(&sent[i], &c.records[i], sizeof(TagRecord)), 0)
                << c.name << " record " << i << ": " << Hex(reinterpret_cast<const uint8_t *>(&sent[i]), 33);
        EXPECT_EQ(Messages(), (std::vector<std::string>{"Downloading ID Match Data ...",
                                                        "Download ID Match Data Successfully !"}))
            << c.name;
        EXPECT_EQ(Count(), "7") << "the download leaves the count";
    }

    // A failure is reported and changes nothing.
    SetList({"4*300833B2DDD9014000000001"});
    // The next SetIdmData returns status 4. The form must report the failure and keep the memo as
    // it was.
    fake::PushStatus("SetIdmData", 4);
    Click("BitBtn37");
    EXPECT_EQ(LastMessage(), "Download ID Match Data Failedly !");
    EXPECT_EQ(List(), QStringList{"4*300833B2DDD9014000000001"});
}

TEST_F(IdMatchTest, DownloadRefusesMoreThan2001Lines) {
    Connect();
    QStringList lines;
    for (int i = 0; i < 2002; ++i) lines << QStringLiteral("4*%1").arg(i, 24, 10, QLatin1Char('0'));
    SetList(lines);
    // At 2002 lines the reader is never called, and the message gives both counts.
    Click("BitBtn37");
    EXPECT_TRUE(fake::CallsOf("SetIdmData").empty());
    EXPECT_EQ(LastMessage(), "Download ID Match Data Refused ! The list holds 2002 lines, the reader at most 2001 !");

    // 2001 lines are sent whole.
    lines.removeLast();
    SetList(lines);
    Click("BitBtn37");
    const auto calls = fake::CallsOf("SetIdmData");
    ASSERT_EQ(calls.size(), 1u);
    // The fourth argument is the record count, and exactly 2001 is accepted.
    EXPECT_EQ(calls[0].args.at(3), 2001);
    EXPECT_EQ(LastMessage(), "Download ID Match Data Successfully !");
}

TEST_F(IdMatchTest, UploadLoopTable) {
    const TagRecord epc1 = fake::Record(4, 1, {0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0, 0, 0, 1});
    const TagRecord iso = fake::Record(1, 1, {0xE0, 0x04, 0x01, 0, 0, 0, 0xA0, 0x01});
    const TagRecord tid = fake::Record(6, 2, {0xE2, 0x80, 0x11, 0x05, 0, 0, 0, 1});
    // A type of 35 is written back as "Z", the reverse of the digit rule where 'Z' is 35.
    const TagRecord odd = fake::Record(35, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const QString epc1Line = QStringLiteral("4*300833B2DDD9014000000001");
    // 2001 copies of one record, the most a list can hold, used for the oversized-count case.
    std::vector<TagRecord> many(2001, epc1);

    struct Case {
        const char *name;
        std::vector<fake::Answer> answers;
        size_t calls;             // GetIdmData calls made
        QStringList lines;        // empty: `lineCount` lines checked instead
        int lineCount;
    };
    // The loop calls GetIdmData again only while the answer keeps the flag at 2 and brings at
    // least one record. It stops on a flag of 0, on a failing status, or on an answer with no
    // record. The records of a failing call are not listed.
    const Case cases[] = {
        {"two calls, then the flag is 0",
         {fake::IdmAnswer(2, {epc1, iso}), fake::IdmAnswer(0, {tid, odd})},
         2,
         {epc1Line, "1*E00401000000A001", "6*E280110500000001", "Z*0102030405060708090A0B0C"},
         4},
        {"a failing second call lists nothing of its own",
         {fake::IdmAnswer(2, {epc1}), fake::IdmAnswer(2, {iso}, -1, 4)},
         2,
         {epc1Line},
         1},
        {"a call with the flag set and no record ends the loop",
         {fake::IdmAnswer(2, {epc1}), fake::IdmAnswer(2, {}), fake::IdmAnswer(0, {iso})},
         2,
         {epc1Line},
         1},
        {"first call brings nothing and clears the flag", {fake::IdmAnswer(0, {})}, 1, {}, 0},
        {"an oversized count reads no more than the buffer", {fake::IdmAnswer(2, many, 5000), fake::IdmAnswer(2, many)},
         1, {}, 2001},
    };
    Connect();
    for (const Case &c : cases) {
        // Reset drops queued answers and recorded calls. The memo is seeded with "old line", and
        // since no case keeps it, the upload must replace the list rather than add to it.
        fake::Reset();
        form->Memo1->Clear();
        SetList({"old line"});
        for (const auto &a : c.answers) fake::Push("GetIdmData", a);
        Click("BitBtn36");
        const auto calls = fake::CallsOf("GetIdmData");
        ASSERT_EQ(calls.size(), c.calls) << c.name;
        // Every first call passes 1, 1 and 190.
        EXPECT_EQ(calls[0].args, (std::vector<int64_t>{1, 1, 190})) << c.name;
        // A second call gets the flag 2 and the count that the first answer returned, passed back
        // unchanged.
        if (calls.size() > 1) {
            // The flag and the count go back as the last call left them.
            EXPECT_EQ(calls[1].args.at(1), 2) << c.name;
            EXPECT_EQ(calls[1].args.at(2), c.answers[0].count) << c.name;
        }
        // When the case gives no lines but expects some (the oversized case), only the line count
        // is checked.
        if (!c.lines.isEmpty() || c.lineCount == 0) {
            EXPECT_EQ(List(), c.lines) << c.name;
        }
        EXPECT_EQ(List().size(), c.lineCount) << c.name;
        // The message and the label both report the number of lines listed, including 0 when
        // nothing came.
        EXPECT_EQ(LastMessage(), "Read  " + std::to_string(c.lineCount) + " ID Match Data Successfully !") << c.name;
        EXPECT_EQ(Count(), std::to_string(c.lineCount)) << c.name;
    }
}

TEST_F(IdMatchTest, LoadFromFileTakesEveryLineEnd) {
    test::TempDir dir;
    struct Case {
        const char *name;
        std::string bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {"CR LF", "1*E00401000000A001\r\n4*300833B2DDD9014000000001\r\n",
         {"1*E00401000000A001", "4*300833B2DDD9014000000001"}},
        {"bare LF, no end at the end", "1*A\n4*B", {"1*A", "4*B"}},
        {"bare CR", "1*A\r4*B\r", {"1*A", "4*B"}},
        {"mixed, an empty line kept", "1*A\r\n\n4*B\r6*C", {"1*A", "", "4*B", "6*C"}},
        {"lines are not checked", "anything at all\r\n", {"anything at all"}},
        {"empty file", "", {}},
    };
    for (const Case &c : cases) {
        const std::string path = dir / "list.txt";
        // Written in binary so the exact line-end bytes reach the loader.
        std::ofstream(path, std::ios::binary) << c.bytes;
        ChooseFile(path);
        form->Memo1->Clear();
        Click("BitBtn34");
        EXPECT_EQ(List(), c.lines) << c.name;
        // The message and the count give the number of lines read, 0 for an empty file.
        EXPECT_EQ(LastMessage(), "Load " + std::to_string(c.lines.size()) + " ID Match Data Successfully !") << c.name;
        EXPECT_EQ(Count(), std::to_string(c.lines.size())) << c.name;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(IdMatchTest, SavingALoadedListGivesItsLinesBack) {
    test::TempDir dir;
    struct Case {
        const char *name;
        std::string file, saved;
    };
    const Case cases[] = {
        {"CR LF", "1*E00401000000A001\r\n4*300833B2DDD9014000000001\r\n",
         "1*E00401000000A001\r\n4*300833B2DDD9014000000001\r\n"},
        {"bare ends", "1*A\n4*B\r6*C\n", "1*A\r\n4*B\r\n6*C\r\n"},
        {"no end at the end", "1*A\r\n4*B", "1*A\r\n4*B"},
    };
    for (const Case &c : cases) {
        std::ofstream(dir / "in.txt", std::ios::binary) << c.file;
        // One hook serves both dialogs: the save dialog gets out.txt, and the open dialog gets
        // in.txt.
        TOpenDialog::SetTestHook([&](TOpenDialog &dialog) {
            dialog.SetFileName(QString::fromStdString(dialog.IsSave() ? dir / "out.txt" : dir / "in.txt"));
            return true;
        });
        Click("BitBtn34");
        const size_t logged = Messages().size();
        Click("BitBtn35");
        EXPECT_EQ(Messages().size(), logged) << "saving logs nothing";
        std::ifstream in(dir / "out.txt", std::ios::binary);
        const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Saving writes every line with CR LF, whatever ends the file had. A last line that had no
        // end is written without one.
        EXPECT_EQ(saved, c.saved) << c.name;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(IdMatchTest, LoadFromFileRefusesWhatIsNoList) {
    test::TempDir dir;
    // The explicit length 9 keeps the NUL and the two bytes after it in the file.
    std::ofstream(dir / "binary.txt", std::ios::binary) << std::string("4*3008\0\x01\x02", 9);
    // One byte over the loader's size limit.
    std::ofstream(dir / "huge.txt", std::ios::binary) << std::string(TForm1::kMaxIdMatchFileBytes + 1, 'A');
    // Four refusals: a NUL byte, oversize, a missing path and a folder.
    const std::string cases[] = {dir / "binary.txt", dir / "huge.txt", dir / "missing.txt", dir.Path()};
    SetList({"1*E00401000000A001"});
    form->Label32->SetCaption(QStringLiteral("1"));
    for (const std::string &path : cases) {
        errors.clear();
        ChooseFile(path);
        Click("BitBtn34");
        ASSERT_EQ(errors.size(), 1u) << path;
        // The one error raised must name the chosen path.
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
        EXPECT_EQ(List(), QStringList{"1*E00401000000A001"}) << path;
        EXPECT_EQ(Count(), "1") << path;
        // The list, the label and the message log all stay as they were before the click.
        EXPECT_EQ(Messages().size(), 1u) << "nothing logged for " << path;
    }
    // A cancelled dialog does nothing at all.
    errors.clear();
    // An empty path makes the hook return false, as a cancelled dialog does.
    ChooseFile("");
    Click("BitBtn34");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(List(), QStringList{"1*E00401000000A001"});
}

// A pipe, a socket or a device is refused at once, without being opened: opening a pipe waits for
// a writer and would hold the window.
TEST_F(IdMatchTest, LoadFromFileRefusesWhatIsNoFileWithoutBlocking) {
    test::TempDir dir;
    const std::string fifo = dir / "pipe.txt", socketPath = dir / "socket.txt";
    // Creates a named pipe, and bind creates a socket file at the second path, so both exist on
    // disk as non-regular files.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    // Sees whether the loader opens the pipe: a writer's non-blocking open succeeds only while a
    // reader has it open or waits in open. It also lets a waiting reader go, so that a loader
    // that blocks fails this test instead of hanging it.
    std::atomic<bool> done{false}, opened{false};
    // The destructor sets done and joins the thread on every way out of the test, a failed ASSERT
    // included, so the poller never outlives it.
    struct Joined {
        std::atomic<bool> &done;
        std::thread thread;
        ~Joined() {
            done = true;
            thread.join();
        }
    } watchdog{done, std::thread([&] {
        // The poller gives up after 120 seconds even if done is never set.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                opened = true;
                ::close(fd);
            }
            // Polls every 5 ms, often enough to catch a reader that holds the pipe open only
            // briefly.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    })};

    struct Case {
        std::string path;
        const char *kind;
    };
    const Case cases[] = {{fifo, "a named pipe"}, {socketPath, "a socket"}, {"/dev/null", "a device"},
                          {dir.Path(), "a folder"}};
    SetList({"1*E00401000000A001"});
    form->Label32->SetCaption(QStringLiteral("1"));
    for (const Case &c : cases) {
        errors.clear();
        ChooseFile(c.path);
        Click("BitBtn34");
        ASSERT_EQ(errors.size(), 1u) << c.path << ": " << LastMessage();
        // Each kind of path gets its own exact wording in the error.
        EXPECT_EQ(errors[0], "Cannot open file \"" + c.path + "\". It is " + c.kind + ", not a regular file.");
        EXPECT_EQ(List(), QStringList{"1*E00401000000A001"}) << c.path;
        EXPECT_EQ(Count(), "1") << c.path;
        EXPECT_EQ(Messages().size(), 1u) << "nothing logged for " << c.path;
    }
    ::close(sock);
    // The poller never succeeded in opening the pipe, so the loader never opened it for reading.
    EXPECT_FALSE(opened) << "the pipe was opened";
}

// Enter on the page, outside the list, clicks "Start"; Stop ends the collection again.
TEST_F(IdMatchTest, EnterStartsTheCollection) {
    Connect();
    ChoosePage(form->PageControl1, 3);
    // Lets pending events run so the page switch is in place before the key is sent.
    QApplication::processEvents();
    // Return on a radio button reaches the page, not the memo, and acts as a click on Start.
    Press(form->RadioGroup4->Button(0), Qt::Key_Return);
    EXPECT_TRUE(form->Timer7->Enabled());
    EXPECT_FALSE(form->BitBtn39->Enabled());
    EXPECT_TRUE(form->BitBtn40->Enabled());
    Click("BitBtn40");
    EXPECT_FALSE(form->Timer7->Enabled());
    EXPECT_TRUE(errors.empty());
}

}  // namespace
