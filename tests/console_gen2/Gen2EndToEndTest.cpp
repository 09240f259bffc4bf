// The Gen2 memory operations of the real window through the real libReader.so to reader-sim's
// default field, whose first Gen2 tag (EPC 300833B2DDD9014000000001) is the one singled out.
#include "ConsoleSimFixture.h"
#include "Gen2Timed.h"

#include <algorithm>

namespace {

class Gen2EndToEndTest : public ConsoleSimFixture {};

TEST_F(Gen2EndToEndTest, WordWrittenIsReadBack) {
    Choose("ComboBox11", "USER");
    form->Edit9->SetText(QStringLiteral("5"));
    form->Edit7->SetText(QStringLiteral("0912"));
    Click("BitBtn16");
    EXPECT_TIMED(LastMessage(), "Write Tag Successfully ! Operatiom Time is # min # sec #ms！");

    Choose("ComboBox4", "USER");
    form->Edit10->SetText(QStringLiteral("4"));
    form->Edit13->SetText(QStringLiteral("3"));
    Click("BitBtn15");
    EXPECT_TIMED(LastMessage(),
                 "Read Tag Successfully ! Address4 Data is：00  00  09  12  00  00  !Operation Time is# min# sec#ms!");

    // Past the end of the 32-word USER bank the reader fails, and a failed read logs nothing.
    const size_t before = Messages().size();
    form->Edit10->SetText(QStringLiteral("30"));
    Click("BitBtn15");
    EXPECT_EQ(Messages().size(), before);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Gen2EndToEndTest, EpcPatternWriteAndReadShowsInTheNextIdentification) {
    EXPECT_EQ(IdentifiedEpcs().at(0), "300833B2DDD9014000000001");
    Click("BitBtn49");
    EXPECT_TIMED(LastMessage(), "Write/Read Tag Successfully ! Operation Time is # min # sec #ms!");
    ASSERT_EQ(form->Memo7->Lines()->Count(), 1);
    EXPECT_EQ(form->Memo7->Lines()->Strings(0).toStdString(), "0102030405060708090A0B0C");

    // The console's next multiple-tag EPC identification lists the new EPC, not the old one.
    form->RadioButton14->SetChecked(true);
    Click("BitBtn43");
    EXPECT_TRUE(LastMessage().starts_with("Identify ")) << LastMessage();
    EXPECT_NE(form->ListView1->FindCaption(QStringLiteral("01  02  03  04  05  06  07  08  09  0A  0B  0C  ")),
              nullptr);
    EXPECT_EQ(form->ListView1->FindCaption(QStringLiteral("30  08  33  B2  DD  D9  01  40  00  00  00  01  ")),
              nullptr);
    const auto epcs = IdentifiedEpcs();
    EXPECT_NE(std::find(epcs.begin(), epcs.end(), "0102030405060708090A0B0C"), epcs.end());
    EXPECT_EQ(std::find(epcs.begin(), epcs.end(), "300833B2DDD9014000000001"), epcs.end());

    // The content list sees the same EPC.
    Click("Button6");
    EXPECT_TIMED(LastMessage(),
                 "Read Tag Successfully ! EPC Code is：01  02  03  04  05  06  07  08  09  0A  0B  0C  "
                 "!Operation Time is# min# sec#ms!");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Gen2EndToEndTest, UserPatternAndEpcLength) {
    Choose("ComboBox18", "USER");
    Choose("ComboBox19", "USER");
    Click("BitBtn47");
    EXPECT_TIMED(LastMessage(), "Write Tag Successfully ! Operation Time is # min # sec #ms!");
    Click("BitBtn48");
    EXPECT_TIMED(LastMessage(), "Read Tag Successfully ! Operation Time is # min# sec#ms!");
    EXPECT_EQ(form->Memo7->Lines()->ToStringList(), QStringList{"0102030405060708090A0B0C0D0E0F10"});

    // The TID bank is locked: the write fails and logs nothing.
    Choose("ComboBox11", "TID");
    const size_t before = Messages().size();
    Click("BitBtn16");
    EXPECT_EQ(Messages().size(), before);

    // Eight EPC words: the identification reports the longer EPC (the words beyond the old six
    // are what the bank holds there).
    Choose("ComboBox14", "16");
    Click("Button5");
    EXPECT_EQ(LastMessage(), "Initialize Tag Successfully !");
    const auto epcs = IdentifiedEpcs();
    ASSERT_FALSE(epcs.empty());
    EXPECT_EQ(epcs[0].size(), 32u);
    EXPECT_TRUE(epcs[0].starts_with("300833B2DDD9014000000001")) << epcs[0];

    Choose("ComboBox14", "30");
    Click("Button5");
    EXPECT_EQ(LastMessage(), "Initialize Tag Successfully !");
    EXPECT_EQ(IdentifiedEpcs().at(0).size(), 60u);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
