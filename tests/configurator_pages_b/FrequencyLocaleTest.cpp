// The channel list's frequencies in a locale whose decimal separator is a comma.
#include "ConfiguratorFixture.h"

#include <cstdlib>

namespace {

class FrequencyLocaleTest : public ConfiguratorFixture {};

TEST_F(FrequencyLocaleTest, ChannelTextsUseTheLocalesDecimalSeparator) {
    ASSERT_EQ(DecimalSeparator(), QLatin1Char(','));
    for (const std::vector<uint8_t> &answer :
         std::vector<std::vector<uint8_t>>{{0x17, 0x70}, {20}, {3}, {30}, {0}, {0xFF, 0, 0, 0, 0, 0, 0}})
        AnswerRead(answer);
    ConnectLinked();
    ASSERT_EQ(form->ComboBox13->Items()->Count(), 3);
    EXPECT_EQ(form->ComboBox13->Items()->Strings(0), "1----920 MHz");
    EXPECT_EQ(form->ComboBox13->Items()->Strings(1), "2----920,2 MHz");
    EXPECT_EQ(form->ComboBox13->Items()->Strings(2), "3----920,4 MHz");
}

}  // namespace

int main(int argc, char **argv) {
    // Before anything asks for the user's locale: it is read once.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
