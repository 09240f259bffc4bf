// The "Frame Format" tab through the real library to the simulated reader.
#include "SimWindowFixture.h"

#include "PageState.h"

namespace {

class FrameFormatEndToEndTest : public SimWindowFixture {};

TEST_F(FrameFormatEndToEndTest, CodesSetThenResetReadBack) {
    ASSERT_TRUE(Connect());
    ShowPage(TForm1::TabFrameFormat);
    auto &f = *form;
    f.CheckBox44->SetChecked(true);
    f.Edit79->SetText("0203");
    f.CheckBox47->SetChecked(true);
    f.Edit80->SetText("0D0A");
    f.RadioButton2->SetChecked(true);
    f.Edit78->SetText("45");
    f.CheckBox33->SetChecked(true);
    f.ComboBox10->SetItemIndex(4);
    f.ComboBox8->SetItemIndex(3);
    EXPECT_EQ(SetupPara(), "Setup Output Frame Format Parameter Successfully !");

    ResetAndReconnect();
    FreshWindow();
    ShowPage(TForm1::TabFrameFormat);
    auto &g = *form;
    EXPECT_EQ(QueryPara(), "Query Output Frame Format Parameter Successfully ! ");
    // The bytes after a 2-byte code keep the factory's FF, so the code reads back as typed.
    EXPECT_EQ(g.Edit79->Text(), "0203");
    EXPECT_EQ(g.Edit80->Text(), "0D0A");
    EXPECT_EQ(ControlStates({g.CheckBox44, g.CheckBox47, g.RadioButton2, g.Edit78, g.CheckBox33, g.ComboBox10,
                             g.ComboBox8, g.CheckBox45, g.CheckBox46}),
              (std::vector<std::string>{"x", "x", "x", "45", "x", "4", "3", "x", "x"}));
}

TEST_F(FrameFormatEndToEndTest, NoCodeReachesTheStartFrequency) {
    ASSERT_TRUE(Connect());
    ShowPage(TForm1::TabFrameFormat);
    uint8_t before[2] = {};
    ASSERT_EQ(GetParameter(g_ReaderHandle, 80, 2, before), READER_OK);
    // Longer than a code by other means than typing: the setup still writes 4 bytes.
    form->Edit79->SetText("111111111111");
    form->Edit80->SetText("222222222222");
    EXPECT_EQ(SetupPara(), "Setup Output Frame Format Parameter Successfully !");
    uint8_t codes[8] = {}, after[2] = {};
    ASSERT_EQ(GetParameter(g_ReaderHandle, 72, 8, codes), READER_OK);
    ASSERT_EQ(GetParameter(g_ReaderHandle, 80, 2, after), READER_OK);
    EXPECT_EQ(std::vector<uint8_t>(codes, codes + 8), (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22}));
    EXPECT_EQ(std::vector<uint8_t>(after, after + 2), std::vector<uint8_t>(before, before + 2));
}

}  // namespace
