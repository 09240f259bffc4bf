// The "ID Match" page of the real window through the real libReader.so to reader-sim's default
// field (three Gen2 tags, EPCs 300833B2DDD9014000000001, ...0002 and 3034257BF7194E4000000000...).
#include <fstream>
#include <iterator>

#include "ConsoleSimFixture.h"

namespace {

class IdMatchEndToEndTest : public ConsoleSimFixture {
protected:
    // Clears the open-dialog hook before the fixture's own teardown, so a file chosen here is not
    // handed to dialogs in later tests.
    void TearDown() override {
        TOpenDialog::SetTestHook({});
        ConsoleSimFixture::TearDown();
    }

    // The memo's current lines, one entry per line; the test compares these against the expected
    // field.
    QStringList List() const { return form->Memo3->Lines()->ToStringList(); }

    // Every later open or save dialog accepts at once with this path, so no dialog waits for a
    // user.
    void ChooseFile(const std::string &path) {
        TOpenDialog::SetTestHook([path](TOpenDialog &dialog) {
            dialog.SetFileName(QString::fromStdString(path));
            return true;
        });
    }
};

TEST_F(IdMatchEndToEndTest, CollectDownloadClearAndLoadBack) {
    const QStringList field = {"4*300833B2DDD9014000000001", "4*300833B2DDD9014000000002",
                               "4*3034257BF7194E4000000000"};
    // Item 1 is "GEN2   EPC", so each collected tag becomes a "4*" line with 24 hex digits.
    form->RadioGroup4->SetItemIndex(1);
    Click("BitBtn39");
    // Waits up to 5000 ms for all three tags; on failure the current list is printed.
    ASSERT_TRUE(WaitFor([&] { return List().size() == field.size(); }, 5000)) << List().join(' ').toStdString();
    QTest::qWait(300);   // three more 100 ms ticks add nothing new
    // Stop must turn the timer off and leave exactly the three sorted lines.
    Click("BitBtn40");
    EXPECT_FALSE(form->Timer7->Enabled());
    EXPECT_EQ(List(), field);
    // Label32 holds the line count shown next to "IDM Count:".
    EXPECT_EQ(form->Label32->Caption().toStdString(), "3");

    // Download sends the list to the reader; Clear then empties the memo, so the lines shown after
    // Load From Reader can only come from the reader.
    Click("BitBtn37");
    EXPECT_EQ(LastMessage(), "Download ID Match Data Successfully !");
    form->Clear1->Click();
    EXPECT_TRUE(List().isEmpty());
    Click("BitBtn36");
    EXPECT_EQ(List(), field);
    // The double space after "Read" is part of the message the form writes.
    EXPECT_EQ(LastMessage(), "Read  3 ID Match Data Successfully !");

    // Saved to a file and loaded from it, the list comes back as it was; saving logs nothing.
    test::TempDir dir;
    ChooseFile(dir / "list.txt");
    // The log size is taken before saving, so any message the save writes would show as growth.
    const size_t logged = Messages().size();
    Click("BitBtn35");
    EXPECT_EQ(Messages().size(), logged);
    std::ifstream in(dir / "list.txt", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each line, the last one too, ends with CR LF.
    EXPECT_EQ(bytes, (field.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toStdString());
    form->Clear1->Click();
    Click("BitBtn34");
    EXPECT_EQ(List(), field);
    EXPECT_EQ(LastMessage(), "Load 3 ID Match Data Successfully !");
    EXPECT_EQ(form->Label32->Caption().toStdString(), "3");
    EXPECT_TRUE(errors.empty());
}

TEST_F(IdMatchEndToEndTest, AFullListFromAFileGoesToTheReaderAndBack) {
    test::TempDir dir;
    QStringList lines;
    {
        std::ofstream out(dir / "full.txt", std::ios::binary);
        // Builds 2001 lines, the most a download accepts. Every third line is ISO (type 1, 16 hex
        // digits); the rest are EPC (type 4, 24 hex digits). For example, i = 0 gives
        // "1*0000000000000000", and i = 1 gives "4*" followed by 1EEF padded with zeros to 24
        // digits.
        for (int i = 0; i < 2001; ++i) {
            const QString line = (i % 3 == 0 ? QStringLiteral("1*%1").arg(i, 16, 16, QLatin1Char('0'))
                                             : QStringLiteral("4*%1").arg(i * 7919, 24, 16, QLatin1Char('0')))
                                     .toUpper();
            lines << line;
            out << line.toStdString() << "\r\n";
        }
    }
    ChooseFile(dir / "full.txt");
    Click("BitBtn34");
    // The file's order is kept as it stands. The later steps rely on this list, so a mismatch
    // stops the test here.
    ASSERT_EQ(List(), lines);
    Click("BitBtn37");
    ASSERT_EQ(LastMessage(), "Download ID Match Data Successfully !");
    form->Clear1->Click();
    Click("BitBtn36");
    EXPECT_EQ(List(), lines);
    // The reader gives back all 2001 lines, and the count label follows.
    EXPECT_EQ(LastMessage(), "Read  2001 ID Match Data Successfully !");
    EXPECT_EQ(form->Label32->Caption().toStdString(), "2001");
    EXPECT_TRUE(errors.empty());
}

}  // namespace
