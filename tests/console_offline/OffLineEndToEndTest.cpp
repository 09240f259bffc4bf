// The off-line and I/O pages of the real window through the real libReader.so to reader-sim.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <set>

#include "ConsoleSimFixture.h"

namespace {

// The reader is started by each test rather than by SetUp, because each test chooses its own
// reader arguments. Start stores those arguments where SimArgs returns them, then runs the base
// set-up.
class OffLineEndToEndTest : public ConsoleSimFixture {
protected:
    // Each test starts the reader with arguments of its own, then links the window.
    void Start(std::vector<std::string> simArgs) {
        simArgs_ = std::move(simArgs);
        ConsoleSimFixture::SetUp();
    }
    std::vector<std::string> SimArgs() override { return simArgs_; }
    void SetUp() override {}
    // The dialog hook is cleared first so that no later test picks it up. The base tear-down runs
    // only if Start created a window.
    void TearDown() override {
        TOpenDialog::SetTestHook({});
        if (form) ConsoleSimFixture::TearDown();
        sim.reset();
    }

    // The texts a time read within the last few seconds may show.
    static std::set<std::string> RecentTimes() {
        // A time read is compared as text, so every text from four seconds before now to one
        // second after is accepted.
        std::set<std::string> texts;
        const QDateTime now = Now();
        for (int s = -4; s <= 1; ++s) texts.insert(DateTimeToStr(now.addSecs(s)).toStdString());
        return texts;
    }

    std::vector<std::string> Memo2Lines() const {
        std::vector<std::string> lines;
        for (const QString &line : form->Memo2->Lines()->ToStringList()) lines.push_back(line.toStdString());
        return lines;
    }

    // Holds the scenario file that a test writes for the reader.
    test::TempDir dir;

    std::vector<std::string> simArgs_;
};

TEST_F(OffLineEndToEndTest, ReaderRecordsItsFieldAndTheListIsSavedWithABackup) {
    Start({"--scenario", SCENARIO_EXAMPLE});
    Click("BitBtn6");
    EXPECT_EQ(LastMessage(), "Setup Reader Date and Time Successfully !");
    Click("BitBtn30");
    EXPECT_EQ(LastMessage(), "Query Reader Date and Time Successfully !");
    EXPECT_TRUE(RecentTimes().count(Panel(3))) << Panel(3);

    // The off-line setup below relies on this radio button being checked from the start.
    ASSERT_TRUE(form->RadioButton11->Checked());
    Click("BitBtn42");
    EXPECT_EQ(LastMessage(), "Setup Off-Line Function Successfully !");
    // The reader stamps its records at the off-line setup, so their times must fall in a window
    // taken right after it.
    const std::set<std::string> times = RecentTimes();
    Click("BitBtn32");
    const auto lines = Memo2Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(form->Label35->Caption().toStdString(), "5");
    std::set<std::string> ids;
    for (const std::string &line : lines) {
        // Each line is the time, two blanks, then the tag's id; the split is made at the first
        // double blank.
        const size_t gap = line.find("  ");
        ASSERT_NE(gap, std::string::npos) << line;
        EXPECT_TRUE(times.count(line.substr(0, gap))) << line;
        ids.insert(line.substr(gap + 2));
    }
    // Gen2 EPCs show 12 bytes, the longer third one cut to them; ISO UIDs 8.
    EXPECT_EQ(ids, (std::set<std::string>{"4*E20034120000000000001001", "4*E20034120000000000001002",
                                           "4*E20034120000000000001003", "1*E004010000B00001",
                                           "1*E004010000B00002"}));

    // Saving over an existing file keeps it as the .BAK beside it.
    QTemporaryDir folder;
    const QString chosen = folder.filePath(QStringLiteral("offline.txt"));
    {
        QFile old(chosen);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old list\r\n");
    }
    // The hook picks the file in place of the dialog and returns true, as a confirmed choice
    // would.
    TOpenDialog::SetTestHook([&](TOpenDialog &dialog) {
        dialog.SetFileName(chosen);
        return true;
    });
    Click("BitBtn31");
    // The existing file must end up as offline.BAK, and the new file must hold the listed lines,
    // each ending in CRLF.
    QFile saved(chosen), backup(folder.filePath(QStringLiteral("offline.BAK")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll().toStdString(), "old list\r\n");
    std::string expected;
    for (const std::string &line : lines) expected += line + "\r\n";
    EXPECT_EQ(saved.readAll().toStdString(), expected);

    // The records were taken: a second read lists nothing new within the record interval.
    Click("BitBtn32");
    // An empty list also sets the count label back to "0".
    EXPECT_TRUE(Memo2Lines().empty());
    EXPECT_EQ(form->Label35->Caption().toStdString(), "0");
    EXPECT_TRUE(errors.empty());
}

TEST_F(OffLineEndToEndTest, RelaysOneAndThreeReadBackOn) {
    Start({});
    // Only groups 1 and 5 are set to index 0 before the setup.
    form->RadioGroup1->SetItemIndex(0);
    form->RadioGroup5->SetItemIndex(0);
    Click("BitBtn11");
    EXPECT_EQ(LastMessage(), "Setup Relay State Successfully !");
    // All four groups are put at index 0 before the query, so groups 2 and 6 can only reach index
    // 1 through the query.
    for (TRadioGroup *g : {form->RadioGroup1, form->RadioGroup2, form->RadioGroup5, form->RadioGroup6}) g->SetItemIndex(0);
    Click("BitBtn41");
    EXPECT_EQ(LastMessage(), "Query Realy State Successfully !");
    EXPECT_EQ(form->RadioGroup1->Items()->Strings(form->RadioGroup1->ItemIndex()).toStdString(), "ON");
    EXPECT_EQ(form->RadioGroup2->ItemIndex(), 1);
    EXPECT_EQ(form->RadioGroup5->Items()->Strings(form->RadioGroup5->ItemIndex()).toStdString(), "ON");
    EXPECT_EQ(form->RadioGroup6->ItemIndex(), 1);
}

// The second record has month 00. The listing stops there, so the third record never appears, and
// the count label stays "0" even though one line is shown.
TEST_F(OffLineEndToEndTest, AStoredRecordWithMonthZeroStopsTheListing) {
    const std::string scenario = dir / "scenario.json";
    std::ofstream(scenario) << R"({"tags": [], "offline": [
        {"time": "2024-03-11 10:20:30", "type": 4, "id": "300833B2DDD9014000000001"},
        {"time": "2024-00-11 10:20:31", "type": 1, "id": "E00401000000A001"},
        {"time": "2024-03-11 10:20:32", "type": 6, "id": "E280110500000007"}]})";
    Start({"--scenario", scenario});
    Click("BitBtn32");
    EXPECT_EQ(Memo2Lines(), (std::vector<std::string>{
                                DateTimeToStr(QDateTime(QDate(2024, 3, 11), QTime(10, 20, 30))).toStdString() +
                                "  4*300833B2DDD9014000000001"}));
    EXPECT_EQ(form->Label35->Caption().toStdString(), "0");
    ASSERT_EQ(errors.size(), 1u);
    // The bad record is reported exactly once, as an error.
    EXPECT_NE(errors[0].find("is not a valid date and time"), std::string::npos);
}

}  // namespace
