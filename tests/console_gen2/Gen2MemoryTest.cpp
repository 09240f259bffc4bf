// The Gen2 memory operations against the recording fake: the arguments of each call, the limits
// refused before any call and the log line of each outcome.
#include "ConsoleFixture.h"
#include "Gen2Timed.h"

#include <numeric>

namespace {

using Bytes = std::vector<uint8_t>;
using Args = std::vector<int64_t>;

// Gives the bytes 1 to last. Counting(12) is 01 to 0C, the start pattern of the Gen2 input memo.
Bytes Counting(int last) {
    Bytes b(static_cast<size_t>(last));
    std::iota(b.begin(), b.end(), uint8_t{1});
    return b;
}

// Handle 1, then password, bank, address, count, the call tail 1 and 0, and a scratch area.
Args Gen2Args(int64_t password, int64_t bank, int64_t address, int64_t count) {
    // Calls are compared on this whole vector, so only the four given values may differ between
    // them.
    return {1, password, bank, address, count, 1, 0, 1};
}

// Connects before each test and records the log size, so that the connection's own lines are not
// counted as the test's.
class Gen2MemoryTest : public ConsoleFixture {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        Connect();
        linesBefore = Messages().size();
    }
    // The lines this test added to the log.
    std::vector<std::string> NewMessages() const {
        const auto all = Messages();
        return {all.begin() + static_cast<long>(std::min(linesBefore, all.size())), all.end()};
    }
    // Replaces Memo6's text with one line per entry; an empty list leaves the memo empty.
    void SetMemo6(const QStringList &lines) {
        form->Memo6->Clear();
        for (const QString &line : lines) form->Memo6->Lines()->Add(line);
    }
    QStringList Memo7Lines() const { return form->Memo7->Lines()->ToStringList(); }

    size_t linesBefore = 0;
};

// ---- read words ----

TEST_F(Gen2MemoryTest, ReadWordsPassesTheGroupsValuesAndLogsTheData) {
    fake::Push("Gen2ReadTagWithEpc", {0, {0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0, 0, 0, 0x01, 0xEE}, -1});
    Click("BitBtn15");
    auto calls = fake::CallsOf("Gen2ReadTagWithEpc");
    ASSERT_EQ(calls.size(), 1u);
    // The form's start values are password 0, bank 1, address 2 and 6 words.
    EXPECT_EQ(calls[0].args, Gen2Args(0, 1, 2, 6));
    // One click, one new line.
    ASSERT_EQ(NewMessages().size(), 1u);
    // Six words, twelve bytes: the thirteenth byte of the buffer is not shown.
    EXPECT_TIMED(LastMessage(),
                 "Read Tag Successfully ! Address2 Data is：30  08  33  B2  DD  D9  01  40  00  00  00  01  "
                 "!Operation Time is# min# sec#ms!");

    // The bank by the combo, the password only with its box.
    Choose("ComboBox4", "USER");
    form->CheckBox7->SetChecked(true);
    // Retype goes through the edits' input rules, as a user's typing would.
    Retype(form->Edit23, QStringLiteral("4660"));
    Retype(form->Edit10, QStringLiteral("31"));
    Retype(form->Edit13, QStringLiteral("1"));
    fake::ClearCalls();
    Click("BitBtn15");
    calls = fake::CallsOf("Gen2ReadTagWithEpc");
    ASSERT_EQ(calls.size(), 1u);
    // USER selects bank 3. The password 4660 is passed only because CheckBox7 is ticked.
    EXPECT_EQ(calls[0].args, Gen2Args(4660, 3, 31, 1));
    // One word gives two bytes; no reply was pushed for this call, and the logged word is 00 00.
    EXPECT_TIMED(LastMessage(), "Read Tag Successfully ! Address31 Data is：00  00  !Operation Time is# min# sec#ms!");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Gen2MemoryTest, ReadOfZeroWordsIsPassedAndShowsNoData) {
    Retype(form->Edit13, QStringLiteral("0"));
    fake::Push("Gen2ReadTagWithEpc", {0, {0xAB, 0xCD}, -1});
    Click("BitBtn15");
    ASSERT_EQ(fake::CallsOf("Gen2ReadTagWithEpc").size(), 1u);
    EXPECT_EQ(fake::CallsOf("Gen2ReadTagWithEpc")[0].args, Gen2Args(0, 1, 2, 0));
    // A count of 0 is still sent, and zero words show no bytes even though the reply holds two.
    EXPECT_TIMED(LastMessage(), "Read Tag Successfully ! Address2 Data is：!Operation Time is# min# sec#ms!");
}

TEST_F(Gen2MemoryTest, ReadLimitsAreCheckedBeforeAnyCall) {
    struct Case {
        const char *address;
        const char *count;
        bool called;
    } cases[] = {
        {"255", "64", true},    // the last address, the whole buffer
        {"256", "6", false},    // 256 passes the edit's rule but not the one-byte address
        {"2", "65", false},     // one word past the buffer
        {"0", "0", true},
    };
    for (const Case &c : cases) {
        Retype(form->Edit10, QString::fromLatin1(c.address));
        Retype(form->Edit13, QString::fromLatin1(c.count));
        // Confirms the edit's own rule kept the address (256 is within its 256 bound), so any
        // refusal comes from the click handler.
        ASSERT_EQ(form->Edit10->Text().toStdString(), c.address);
        fake::ClearCalls();
        const size_t before = Messages().size();
        Click("BitBtn15");
        EXPECT_EQ(fake::CallsOf("Gen2ReadTagWithEpc").size(), c.called ? 1u : 0u) << c.address << "/" << c.count;
        // Either outcome adds exactly one line: the success line or the refusal line.
        ASSERT_EQ(Messages().size(), before + 1) << c.address << "/" << c.count;
        if (!c.called) {
            EXPECT_TRUE(LastMessage().starts_with("Read refused: ")) << LastMessage();
        }
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Gen2MemoryTest, ReadFailureOrBadNumberLogsNothing) {
    fake::PushStatus("Gen2ReadTagWithEpc", READER_ERR_TIMEOUT);
    Click("BitBtn15");
    EXPECT_EQ(fake::CallsOf("Gen2ReadTagWithEpc").size(), 1u);
    // A timeout status makes the call, then adds no log line and shows no error box.
    EXPECT_TRUE(NewMessages().empty());

    // An emptied count: the conversion error, no call.
    fake::ClearCalls();
    // The empty count fails conversion before any call is made.
    Retype(form->Edit13, QString());
    Click("BitBtn15");
    EXPECT_TRUE(fake::Calls().empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "'' is not a valid integer value");
    EXPECT_TRUE(NewMessages().empty());
}

// ---- write one word ----

TEST_F(Gen2MemoryTest, WriteWordPassesTheWordAsTwoBytes) {
    Click("BitBtn16");
    auto calls = fake::CallsOf("Gen2WriteTagWithEpc");
    ASSERT_EQ(calls.size(), 1u);
    // Edit7's start value "0102" goes out as one word, high byte first.
    EXPECT_EQ(calls[0].args, Gen2Args(0, 1, 2, 1));
    EXPECT_EQ(calls[0].data, (Bytes{0x01, 0x02}));
    EXPECT_TIMED(LastMessage(), "Write Tag Successfully ! Operatiom Time is # min # sec #ms！");

    Choose("ComboBox11", "USER");
    Retype(form->Edit9, QStringLiteral("255"));
    Retype(form->Edit7, QStringLiteral("9087"));
    form->CheckBox6->SetChecked(true);
    Retype(form->Edit11, QStringLiteral("65535"));
    fake::ClearCalls();
    Click("BitBtn16");
    calls = fake::CallsOf("Gen2WriteTagWithEpc");
    ASSERT_EQ(calls.size(), 1u);
    // Address 255 and password 65535 are the tops of their ranges; the password is passed because
    // CheckBox6 is ticked.
    EXPECT_EQ(calls[0].args, Gen2Args(65535, 3, 255, 1));
    EXPECT_EQ(calls[0].data, (Bytes{0x90, 0x87}));
    // Two clicks, two success lines.
    EXPECT_EQ(NewMessages().size(), 2u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Gen2MemoryTest, WriteWordRefusesAddress256AndLogsNothingOnFailure) {
    Retype(form->Edit9, QStringLiteral("256"));
    Click("BitBtn16");
    EXPECT_TRUE(fake::Calls().empty());
    ASSERT_EQ(NewMessages().size(), 1u);
    // The refusal is one log line and no call.
    EXPECT_TRUE(LastMessage().starts_with("Write refused: ")) << LastMessage();

    Retype(form->Edit9, QStringLiteral("2"));
    fake::PushStatus("Gen2WriteTagWithEpc", READER_ERR_TIMEOUT);
    Click("BitBtn16");
    EXPECT_EQ(fake::CallsOf("Gen2WriteTagWithEpc").size(), 1u);
    // The failed write adds no line of its own, so the count stays at the single refusal line.
    EXPECT_EQ(NewMessages().size(), 1u);
}

// A write pressed before Edit7Exit could insist on four characters: the missing nibbles are 0.
TEST_F(Gen2MemoryTest, WriteWordWithAShortWordFillsZeroNibbles) {
    Retype(form->Edit7, QStringLiteral("12"));
    Click("BitBtn16");
    ASSERT_EQ(fake::CallsOf("Gen2WriteTagWithEpc").size(), 1u);
    // "12" fills the high byte only, so the low byte comes out 00.
    EXPECT_EQ(fake::CallsOf("Gen2WriteTagWithEpc")[0].data, (Bytes{0x12, 0x00}));
}

// ---- content list ----

ContentListRecord Reply(uint8_t flags, uint8_t epc, uint8_t tid, uint8_t user) {
    ContentListRecord r{};
    r.flags = flags;
    r.epcWords = epc;
    r.tidWords = tid;
    r.userWords = user;
    // Each area gets its own byte pattern, EPC from 10, TID from E0 and user from 40, so the log
    // shows which area each byte came from.
    for (size_t i = 0; i < sizeof r.epc; ++i) r.epc[i] = static_cast<uint8_t>(0x10 + i);
    for (size_t i = 0; i < sizeof r.tid; ++i) r.tid[i] = static_cast<uint8_t>(0xE0 + i);
    for (size_t i = 0; i < sizeof r.user; ++i) r.user[i] = static_cast<uint8_t>(0x40 + i);
    return r;
}
Bytes AsBytes(const ContentListRecord &r) {
    // The fake copies these raw bytes back into the console's record, so the record the console
    // reads is exactly this one.
    const auto *p = reinterpret_cast<const uint8_t *>(&r);
    return Bytes(p, p + sizeof r);
}

TEST_F(Gen2MemoryTest, ContentListShowsTheAreasTheRecordFlags) {
    struct Case {
        bool epc, tid, user;
        // Flags first (1 EPC, 2 TID, 4 user), then the EPC, TID and user word counts from Edit24
        // to Edit26, whose start values are 6, 4 and 8.
        Bytes head;             // what the console puts in the record
        ContentListRecord reply;
        const char *line;
    } cases[] = {
        {true, false, false, {1, 6, 4, 8}, Reply(1, 6, 4, 8),
         "Read Tag Successfully ! EPC Code is：10  11  12  13  14  15  16  17  18  19  1A  1B  !"
         "Operation Time is# min# sec#ms!"},
        {false, true, false, {2, 6, 4, 8}, Reply(2, 6, 4, 8),
         "Read Tag Successfully ! TID Code is: E0  E1  E2  E3  E4  E5  E6  E7  !Operation Time is# min# sec#ms!"},
        {false, false, true, {4, 6, 4, 8}, Reply(4, 6, 4, 2),
         "Read Tag Successfully ! User Data is:  40  41  42  43  !Operation Time is# min# sec#ms!"},
        // No box: the call is still made and the line holds only the time.
        {false, false, false, {0, 6, 4, 8}, Reply(0, 6, 4, 8),
         "Read Tag Successfully ! Operation Time is# min# sec#ms!"},
        // What the library leaves in the record is what is shown, even flags not asked for.
        {true, false, false, {1, 6, 4, 8}, Reply(3, 1, 1, 0),
         "Read Tag Successfully ! EPC Code is：10  11  !TID Code is: E0  E1  !Operation Time is# min# sec#ms!"},
    };
    for (const Case &c : cases) {
        form->CheckBox8->SetChecked(c.epc);
        form->CheckBox9->SetChecked(c.tid);
        form->CheckBox10->SetChecked(c.user);
        fake::ClearCalls();
        fake::Push("Gen2TagContentList", {0, AsBytes(c.reply), -1});
        Click("Button6");
        const auto calls = fake::CallsOf("Gen2TagContentList");
        ASSERT_EQ(calls.size(), 1u);
        // Apart from the record, only the handle 1 is passed.
        EXPECT_EQ(calls[0].args, Args{1});
        EXPECT_EQ(calls[0].data, c.head);
        EXPECT_TIMED(LastMessage(), c.line);
    }
    EXPECT_TRUE(errors.empty());
}

// A library that reports more words than an area holds never makes the console read past it.
TEST_F(Gen2MemoryTest, ContentListNeverShowsMoreThanAnAreaHolds) {
    form->CheckBox9->SetChecked(true);
    form->CheckBox10->SetChecked(true);
    // Flags 7 ask for all three areas, and every word count is above what its area holds.
    fake::Push("Gen2TagContentList", {0, AsBytes(Reply(7, 200, 255, 33)), -1});
    Click("Button6");
    const std::string line = LastMessage();
    const auto epc = line.find("EPC Code is："), tid = line.find("!TID Code is: "), user = line.find("!User Data is:  ");
    ASSERT_NE(epc, std::string::npos);
    ASSERT_NE(tid, std::string::npos);
    ASSERT_NE(user, std::string::npos);
    // Each byte takes four characters, "XX  ". The EPC area stops at 30 bytes (15 words) even
    // though 200 words were reported.
    EXPECT_EQ(tid - (epc + std::string("EPC Code is：").size()), 30u * 4);
    // TID stops at 12 bytes (6 words) of the 255 words reported.
    EXPECT_EQ(user - (tid + std::string("!TID Code is: ").size()), 12u * 4);
    EXPECT_TRUE(line.substr(user).starts_with("!User Data is:  40  41  "));
    // User data runs from 40 to 7F, which is 64 bytes or 32 words, although 33 words were
    // reported.
    EXPECT_NE(line.find("7E  7F  !Operation Time is"), std::string::npos) << line;
}

TEST_F(Gen2MemoryTest, ContentListRefusesAFlaggedCountAboveItsRoom) {
    struct Case {
        bool epc, tid, user;
        const char *epcWords, *tidWords, *userWords;
        bool called;
    } cases[] = {
        {true, false, false, "15", "4", "8", true},
        {true, false, false, "16", "4", "8", false},
        {false, true, false, "6", "6", "8", true},
        {false, true, false, "6", "7", "8", false},
        {false, false, true, "6", "4", "32", true},
        {false, false, true, "6", "4", "33", false},
        {false, false, true, "16", "7", "32", true},   // unwanted areas are not limited
    };
    for (const Case &c : cases) {
        form->CheckBox8->SetChecked(c.epc);
        form->CheckBox9->SetChecked(c.tid);
        form->CheckBox10->SetChecked(c.user);
        form->Edit24->SetText(QString::fromLatin1(c.epcWords));
        form->Edit25->SetText(QString::fromLatin1(c.tidWords));
        form->Edit26->SetText(QString::fromLatin1(c.userWords));
        fake::ClearCalls();
        Click("Button6");
        const std::string which = std::string(c.epcWords) + "/" + c.tidWords + "/" + c.userWords;
        EXPECT_EQ(fake::CallsOf("Gen2TagContentList").size(), c.called ? 1u : 0u) << which;
        if (!c.called) {
            EXPECT_TRUE(LastMessage().starts_with("Content list refused: ")) << which;
        }
    }
}

TEST_F(Gen2MemoryTest, ContentListFailureAndBadCounts) {
    fake::PushStatus("Gen2TagContentList", READER_ERR_TIMEOUT);
    Click("Button6");
    // Unlike the word read, a failed content list does log a line.
    EXPECT_EQ(LastMessage(), "Read Tag Failedly !");

    // All three counts are converted, the disabled TID count too.
    fake::ClearCalls();
    // TID's count edit is disabled, yet its empty text still stops the click with the conversion
    // error.
    ASSERT_FALSE(form->Edit25->Enabled());
    form->Edit25->SetText(QString());
    Click("Button6");
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_EQ(errors, (std::vector<std::string>{"'' is not a valid integer value"}));
}

// ---- EPC length ----

TEST_F(Gen2MemoryTest, InitTagPassesTheLengthInWords) {
    struct Case {
        const char *item;
        int64_t words;
        ReaderStatus status;
        const char *line;
    } cases[] = {
        {"12 ", 6, 0, "Initialize Tag Successfully !"},
        {"20", 10, 0, "Initialize Tag Successfully !"},
        {"30", 15, READER_ERR_TIMEOUT, "Initialize Tag Failedly !"},
    };
    for (const Case &c : cases) {
        Choose("ComboBox14", QString::fromLatin1(c.item));
        fake::ClearCalls();
        fake::PushStatus("InitGen2Tag", c.status);
        Click("Button5");
        const auto calls = fake::CallsOf("InitGen2Tag");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args, (Args{1, c.words}));
        EXPECT_EQ(LastMessage(), c.line);
    }
}

// ---- multiple words ----

TEST_F(Gen2MemoryTest, MultiWordWriteOfTheStartPattern) {
    Click("BitBtn47");
    const auto calls = fake::CallsOf("Gen2WriteTagWithEpc");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, Gen2Args(0, 1, 2, 6));
    // Memo6's start pattern, 12 bytes, goes out as 6 words at EPC address 2.
    EXPECT_EQ(calls[0].data, Counting(12));
    EXPECT_TIMED(LastMessage(), "Write Tag Successfully ! Operation Time is # min # sec #ms!");

    fake::PushStatus("Gen2WriteTagWithEpc", READER_ERR_TIMEOUT);
    Click("BitBtn47");
    EXPECT_EQ(LastMessage(), "Write Tag Failedly ! ");
    // A failed write logs its failure line and leaves the output memo empty.
    EXPECT_TRUE(Memo7Lines().isEmpty());
}

TEST_F(Gen2MemoryTest, MultiWordWriteTakesWhatTheMemoGives) {
    struct Case {
        QStringList memo;
        Bytes written;
        bool called;
    } cases[] = {
        {{}, {}, true},                                     // empty: 0 words, still called
        {{"0102030"}, {0x01, 0x02}, true},                  // 3 bytes, 1 word, the third byte not written
        {{"0A0B", "0C0D"}, {0x0A, 0x0B, 0x0C, 0x0D}, true},  // two lines join
        {{QString(130, QLatin1Char('1')) + "F"}, Bytes(64, 0x11), true},   // 131 characters: 32 words
        {{QString(132, QLatin1Char('1'))}, {}, false},      // 132 characters: refused
        {{QString(66, QLatin1Char('2')), QString(66, QLatin1Char('2'))}, {}, false},
        {{"11  22  33  44"}, {}, false},                    // the log's spaced format, pasted: refused
        {{"0102", "03 4"}, {}, false},
    };
    for (const Case &c : cases) {
        SetMemo6(c.memo);
        fake::ClearCalls();
        const size_t before = Messages().size();
        Click("BitBtn47");
        const auto calls = fake::CallsOf("Gen2WriteTagWithEpc");
        ASSERT_EQ(calls.size(), c.called ? 1u : 0u) << c.memo.join("|").toStdString();
        EXPECT_EQ(Messages().size(), before + 1);
        if (c.called) {
            EXPECT_EQ(calls[0].args, Gen2Args(0, 1, 2, int64_t(c.written.size() / 2)));
            EXPECT_EQ(calls[0].data, c.written);
        } else {
            EXPECT_TRUE(LastMessage().starts_with("Write refused: ")) << LastMessage();
            // A refusal leaves the memo text exactly as it was.
            EXPECT_EQ(form->Memo6->Lines()->ToStringList(), c.memo);
        }
    }
}

TEST_F(Gen2MemoryTest, UserPatternWrites31WordsAndReadGetsBack8) {
    ChoosePage(form->PageControl1, 1);
    ChoosePage(form->PageControl2, 3);
    Choose("ComboBox18", "USER");
    Click("BitBtn47");
    auto writes = fake::CallsOf("Gen2WriteTagWithEpc");
    ASSERT_EQ(writes.size(), 1u);
    // The USER pattern is 31 words, 62 bytes counting from 01, written at bank 3, address 0.
    EXPECT_EQ(writes[0].args, Gen2Args(0, 3, 0, 31));
    EXPECT_EQ(writes[0].data, Counting(62));

    Choose("ComboBox19", "USER");
    fake::Push("Gen2ReadTagWithEpc", {0, Counting(20), -1});
    Click("BitBtn48");
    const auto reads = fake::CallsOf("Gen2ReadTagWithEpc");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].args, Gen2Args(0, 3, 0, 8));
    // An 8-word read shows 16 of the 20 bytes in the reply.
    EXPECT_EQ(Memo7Lines(), QStringList{"0102030405060708090A0B0C0D0E0F10"});
    EXPECT_TIMED(LastMessage(), "Read Tag Successfully ! Operation Time is # min# sec#ms!");

    // Each good read adds a line; a failed one adds nothing and logs nothing.
    Choose("ComboBox19", "EPC");
    fake::Push("Gen2ReadTagWithEpc", {0, Bytes(12, 0xAB), -1});
    Click("BitBtn48");
    // Measured after the good EPC read, so the failed read that follows must add nothing to it.
    const size_t lines = Messages().size();
    fake::Push("Gen2ReadTagWithEpc", {READER_ERR_TIMEOUT, Bytes(12, 0xCD), -1});
    Click("BitBtn48");
    EXPECT_EQ(Memo7Lines(), (QStringList{"0102030405060708090A0B0C0D0E0F10", "ABABABABABABABABABABABAB"}));
    EXPECT_EQ(Messages().size(), lines);
}

TEST_F(Gen2MemoryTest, WriteAndReadUsesTheTwoAreasEachByItsCombo) {
    Choose("ComboBox18", "USER");
    Choose("ComboBox19", "EPC");
    fake::Push("Gen2ReadTagWithEpc", {0, Counting(12), -1});
    Click("BitBtn49");
    // Write first, then read. The write takes ComboBox18's area (USER, 31 words at address 0) and
    // the read takes ComboBox19's area (EPC, 6 words at address 2).
    EXPECT_EQ(fake::Names(), (std::vector<std::string>{"Gen2WriteTagWithEpc", "Gen2ReadTagWithEpc"}));
    EXPECT_EQ(fake::CallsOf("Gen2WriteTagWithEpc")[0].args, Gen2Args(0, 3, 0, 31));
    EXPECT_EQ(fake::CallsOf("Gen2ReadTagWithEpc")[0].args, Gen2Args(0, 1, 2, 6));
    EXPECT_EQ(Memo7Lines(), QStringList{"0102030405060708090A0B0C"});
    EXPECT_TIMED(LastMessage(), "Write/Read Tag Successfully ! Operation Time is # min # sec #ms!");
    EXPECT_EQ(NewMessages().size(), 1u);
}

TEST_F(Gen2MemoryTest, WriteAndReadLogsNothingWhenEitherHalfFails) {
    fake::PushStatus("Gen2WriteTagWithEpc", READER_ERR_TIMEOUT);
    Click("BitBtn49");
    // When the write fails, the read is never attempted.
    EXPECT_EQ(fake::Names(), std::vector<std::string>{"Gen2WriteTagWithEpc"});

    fake::ClearCalls();
    fake::Push("Gen2ReadTagWithEpc", {READER_ERR_TIMEOUT, Counting(12), -1});
    Click("BitBtn49");
    EXPECT_EQ(fake::Names(), (std::vector<std::string>{"Gen2WriteTagWithEpc", "Gen2ReadTagWithEpc"}));
    EXPECT_TRUE(NewMessages().empty());
    EXPECT_TRUE(Memo7Lines().isEmpty());

    // Refused: no call at all.
    fake::ClearCalls();
    // 132 characters go past the write's limit, so the refusal comes before either half is called.
    SetMemo6({QString(132, QLatin1Char('0'))});
    Click("BitBtn49");
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_TRUE(LastMessage().starts_with("Write refused: "));
}

}  // namespace
