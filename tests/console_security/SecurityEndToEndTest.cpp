// The "Security Function" tab of the real window through the real libReader.so to reader-sim's
// default field, whose first Gen2 tag (EPC 300833B2DDD9014000000001) is the one singled out.
#include "ConsoleSimFixture.h"
#include "Gen2Timed.h"

#include <algorithm>

namespace {

class SecurityEndToEndTest : public ConsoleSimFixture {
protected:
    void SetUp() override {
        ConsoleSimFixture::SetUp();
        if (HasFatalFailure()) return;
        form->PageControl1->SetActivePageIndex(1);
        form->PageControl2->SetActivePageIndex(1);
        QApplication::processEvents();
    }

    // One word written into the EPC at word 2 through the "Write Operation" group.
    bool WriteEpcWord(const char *word, const char *password) {
        Choose("ComboBox11", "EPC");
        form->Edit9->SetText(QStringLiteral("2"));
        form->Edit7->SetText(QString::fromLatin1(word));
        form->CheckBox6->SetChecked(password != nullptr);
        if (password) form->Edit11->SetText(QString::fromLatin1(password));
        const size_t before = Messages().size();
        Click("BitBtn16");
        return Messages().size() == before + 1;
    }
};

TEST_F(SecurityEndToEndTest, PasswordLockedEpcThenKilledTag) {
    // Access password 0 -> 9721, and read back with it.
    Click("BitBtn22");
    EXPECT_EQ(LastMessage(), "Edit Access Password Successfully !");
    form->Edit19->SetText(QStringLiteral("1"));
    const size_t before = Messages().size();
    Click("BitBtn24");
    EXPECT_EQ(Messages().size(), before) << "the old password 0 no longer opens the tag";
    EXPECT_EQ(form->Edit19->Text().toStdString(), "1");
    form->Edit17->SetText(QStringLiteral("9721"));
    Click("BitBtn24");
    EXPECT_EQ(LastMessage(), "Query Access Password Successfully !");
    EXPECT_EQ(form->Edit19->Text().toStdString(), "9721");

    // EPC "locked in open state": a write without the password fails, with it succeeds.
    form->CheckBox3->SetChecked(true);
    Choose(form->ComboBox8, 2);
    Click("BitBtn29");
    EXPECT_EQ(LastMessage(), "Lock Tag Successfully !");
    EXPECT_FALSE(WriteEpcWord("0102", nullptr));
    EXPECT_EQ(IdentifiedEpcs().at(0), "300833B2DDD9014000000001");
    EXPECT_TRUE(WriteEpcWord("0102", "9721"));
    EXPECT_TIMED(LastMessage(), "Write Tag Successfully ! Operatiom Time is # min # sec #ms！");
    EXPECT_EQ(IdentifiedEpcs().at(0), "010233B2DDD9014000000001");

    // Kill password 9721, set with the access password, then the kill.
    form->Edit20->SetText(QStringLiteral("9721"));
    Click("BitBtn23");
    EXPECT_EQ(LastMessage(), "Edit Kill Password Successfully !");
    form->Edit21->SetText(QStringLiteral("0"));
    Click("BitBtn25");
    EXPECT_EQ(LastMessage(), "Query Kill Password Successfully !");
    EXPECT_EQ(form->Edit21->Text().toStdString(), "9721");
    ASSERT_EQ(IdentifiedEpcs().size(), 3u);

    // Enter in the kill password edit sets the password again and kills nothing.
    const size_t lines = Messages().size();
    Press(form->Edit21, Qt::Key_Return);
    EXPECT_EQ(Messages().size(), lines + 1);
    EXPECT_EQ(LastMessage(), "Edit Kill Password Successfully !");
    EXPECT_EQ(IdentifiedEpcs().size(), 3u);

    Click("BitBtn27");
    EXPECT_EQ(LastMessage(), "Kill Tag Successfully !");
    const auto epcs = IdentifiedEpcs();
    EXPECT_EQ(epcs.size(), 2u);
    EXPECT_EQ(std::find(epcs.begin(), epcs.end(), "010233B2DDD9014000000001"), epcs.end());

    // The console's own next multiple-tag identification does not see it either.
    form->ListView1->Clear();
    form->PageControl2->SetActivePageIndex(2);
    form->RadioButton14->SetChecked(true);
    Click("BitBtn43");
    EXPECT_TRUE(LastMessage().starts_with("Identify 2 Tags Successfully")) << LastMessage();
    EXPECT_EQ(form->ListView1->FindCaption(QStringLiteral("01  02  33  B2  DD  D9  01  40  00  00  00  01  ")), nullptr);
    EXPECT_NE(form->ListView1->FindCaption(QStringLiteral("30  08  33  B2  DD  D9  01  40  00  00  00  02  ")), nullptr);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SecurityEndToEndTest, EasFlagTakesTheNewPasswordEdit) {
    // 9721 is not the password of a tag that has none.
    Click("BitBtn21");
    EXPECT_EQ(LastMessage(), "Edit EAS Flag Failedly ! ");
    Click("BitBtn22");
    ASSERT_EQ(LastMessage(), "Edit Access Password Successfully !");

    // The old password edit holds the right one now, but EAS takes "New Password".
    form->Edit17->SetText(QStringLiteral("9721"));
    form->Edit19->SetText(QStringLiteral("1"));
    Click("BitBtn21");
    EXPECT_EQ(LastMessage(), "Edit EAS Flag Failedly ! ");
    EXPECT_NE(Gen2EASAlarm(g_ReaderHandle), 0);
    form->Edit19->SetText(QStringLiteral("9721"));
    Click("BitBtn21");
    EXPECT_EQ(LastMessage(), "Edit EAS Flag Successfully ! ");
    EXPECT_EQ(Gen2EASAlarm(g_ReaderHandle), 0);
    form->RadioButton8->SetChecked(true);
    Click("BitBtn21");
    EXPECT_EQ(LastMessage(), "Edit EAS Flag Successfully ! ");
    EXPECT_NE(Gen2EASAlarm(g_ReaderHandle), 0);

    // The poll runs against the reader without a line.
    const size_t before = Messages().size();
    Click("BitBtn20");
    QTest::qWait(120);   // two ticks of the 50 ms poll
    Click("BitBtn20");
    EXPECT_EQ(Messages().size(), before);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
