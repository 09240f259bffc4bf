// The identifications through the real libReader.so to reader-sim with a scenario file of our
// own, over TCP loopback.
#include "ConsoleSimFixture.h"

#include <QTest>

#include <fstream>

using Names = std::vector<std::string>;

namespace {

// Three Gen2 tags out of the order of their EPCs, one with a 6-word TID of its own, and one ISO tag.
constexpr const char *kScenario = R"({
  "tags": [
    { "kind": "gen2", "antenna": 2, "epc": "E20000000000000000000C03" },
    { "kind": "gen2", "antenna": 1, "epc": "300000000000000000000A01", "tid": "E2801105200000000000A003" },
    { "kind": "gen2", "antenna": 4, "epc": "E20000000000000000000B02" },
    { "kind": "iso6b", "antenna": 3, "uid": "E004010000B00001" }
  ]
})";

// "E200" to "E2  00  ", as the list and the log show IDs.
std::string Spaced(const std::string &hex) {
    // Only full pairs are taken, so a trailing odd character would be dropped. "E200" becomes "E2
    // 00  ", four characters per byte.
    std::string text;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) text += hex.substr(i, 2) + "  ";
    return text;
}

}  // namespace

class IdentifyEndToEndTest : public ConsoleSimFixture {
protected:
    // Writes the scenario file into the test's temporary directory and passes its path to the
    // simulator.
    std::vector<std::string> SimArgs() override {
        std::ofstream(dir / "field.json") << kScenario;
        return {"--scenario", dir / "field.json"};
    }
    void SetUp() override {
        // Panel 1 must read "Communication Valid" after the base setup, or the test stops here
        // instead of failing later for an unclear reason.
        ConsoleSimFixture::SetUp();
        ASSERT_EQ(Panel(1), "Communication Valid");
    }

    void WaitForEnd(TTimer *timer) {
        // A run is over when its timer switches itself off; this waits at most 20 s for that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !timer->Enabled(); }, 20000));
    }

    std::vector<Names> ListRows() const {
        std::vector<Names> rows;
        // Each row is read as caption plus three sub-items: ID, type, antenna and count.
        for (int i = 0; i < form->ListView1->Count(); ++i) {
            TListItem *item = form->ListView1->Item(i);
            rows.push_back({item->Caption().toStdString(), item->SubItem(0).toStdString(),
                            item->SubItem(1).toStdString(), item->SubItem(2).toStdString()});
        }
        return rows;
    }

    // The temporary directory that holds field.json for SimArgs.
    test::TempDir dir;
};

TEST_F(IdentifyEndToEndTest, MultipleTagEpcRunOfThreeFillsTheListInOrder) {
    // Multiple-tag mode with count 3: each of the three ticks sees all three Gen2 tags, so each
    // one logs "Identify 3 Tags" and every row ends with count 3.
    form->RadioButton4->SetChecked(true);
    form->Edit8->SetText(QStringLiteral("3"));
    const size_t before = Messages().size();
    Click("BitBtn13");
    EXPECT_FALSE(form->BitBtn13->Enabled());
    WaitForEnd(form->Timer3);

    const Names all = Messages();
    // Keeps only the lines logged after the click, so lines written during setup don't affect the
    // comparison.
    const Names added(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(added, Names(3, "Identify 3 Tags Successfully ! "));
    // Rows are sorted by ID text, "30..." before "E2...B02" before "E2...C03", whatever their
    // order in the scenario. The antennas are those from the scenario.
    EXPECT_EQ(ListRows(), (std::vector<Names>{{Spaced("300000000000000000000A01"), "4", "1", "3"},
                                              {Spaced("E20000000000000000000B02"), "4", "4", "3"},
                                              {Spaced("E20000000000000000000C03"), "4", "2", "3"}}));
    EXPECT_EQ(Panel(2), "Tag Count：3");
    EXPECT_TRUE(form->BitBtn13->Enabled());
    // The count edit counts down to "1", not to 0.
    EXPECT_EQ(form->Edit8->Text().toStdString(), "1");
    EXPECT_TRUE(errors.empty());
}

TEST_F(IdentifyEndToEndTest, SingleTagAndOneShotLines) {
    Click("BitBtn1");   // ISO, single tag, count 1
    WaitForEnd(form->Timer1);
    EXPECT_EQ(LastMessage(), "Identify 1 Tags Successfully ! ID is：" + Spaced("E004010000B00001") + "; ");

    // The one-shot identification finishes inside the click, so the last message is read without
    // waiting for a timer.
    Click("BitBtn43");   // one-shot EPC, 6 words
    EXPECT_EQ(LastMessage(), "Identify 1 Tags Successfully ! EPC Is：" + Spaced("E20000000000000000000C03") + "; ");

    form->RadioButton16->SetChecked(true);
    // A 6-word TID is 12 bytes, which Spaced turns into 48 characters per row caption.
    Choose("ComboBox21", "6");   // 6-word TIDs, keyed on their 12 bytes
    Click("BitBtn51");
    EXPECT_EQ(LastMessage(), "Identify 3 Tags Successfully ! ");
    bool found = false;
    for (const Names &row : ListRows()) {
        EXPECT_EQ(row[0].size(), 48u) << row[0];
        // The tag that has its own TID is expected on antenna 1, the antenna given for it in the
        // scenario.
        found |= row[0] == Spaced("E2801105200000000000A003") && row[2] == "1";
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(Panel(2), "Tag Count ：3");
    EXPECT_TRUE(errors.empty());
}

// Count 4 at 100 ms. The wait for "3" means the first tick has run before the link is closed.
TEST_F(IdentifyEndToEndTest, DisconnectDuringARunLeavesTheRestSilent) {
    form->RadioButton4->SetChecked(true);
    form->Edit8->SetText(QStringLiteral("4"));
    Choose("ComboBox5", "100ms");
    Click("BitBtn13");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Edit8->Text() == QLatin1String("3"); }, 10000));
    const size_t lines = Messages().size();
    Click("Button2");
    WaitForEnd(form->Timer3);
    // The remaining ticks fail without logging, yet the count still runs down to "1" and the
    // buttons return to their idle state.
    EXPECT_EQ(Messages().size(), lines);   // the ticks on the closed link fail without a line
    EXPECT_EQ(form->Edit8->Text().toStdString(), "1");
    EXPECT_TRUE(form->BitBtn13->Enabled());
    EXPECT_FALSE(form->BitBtn14->Enabled());
    EXPECT_EQ(Panel(2), "Tag Count：3");
    // Only the first tick reached the reader, so every row has count 1.
    for (const Names &row : ListRows()) EXPECT_EQ(row[3], "1");
}
