// The configurator window on the real library and the simulated reader, over its pty as COM1.
#include "SimWindowFixture.h"

#include <cstdlib>
#include <regex>

namespace {

class ConnectEndToEndTest : public SimWindowFixture {
protected:
    std::vector<std::string> SimArgs() override { return {"--pty", dir / "com1"}; }
    test::TempDir dir;
};

TEST_F(ConnectEndToEndTest, ConnectOnCom1LogsTheVersionsAndUpdateReaderCloses) {
    form->Button1->Click();
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 4u) << (lines.empty() ? "" : lines.back());
    const std::regex version(R"(Reader (Firmware|SDK) Version is V \d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3} !)");
    const auto messages = Messages();
    EXPECT_EQ(messages[0], "Program Running !");
    EXPECT_EQ(messages[1], "Open Reader Successfully !");
    EXPECT_TRUE(std::regex_match(messages[2], version)) << messages[2];
    EXPECT_NE(messages[2].find("Firmware"), std::string::npos);
    EXPECT_TRUE(std::regex_match(messages[3], version)) << messages[3];
    EXPECT_NE(messages[3].find("SDK"), std::string::npos);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i].rfind(std::to_string(i + 1) + "   ", 0), 0u) << lines[i];
    EXPECT_EQ(Panel(0), "COM1:Open");
    EXPECT_EQ(Panel(1), "Communication Valid");
    EXPECT_NE(g_ReaderHandle, 0u);

    // Reset over the serial link: the rate, the reset and the close all succeed.
    form->Button3->Click();
    EXPECT_EQ(Messages().back(), "Update Reader Parameter Successfully !");
    EXPECT_EQ(Panel(0), "COM1:Close");
    EXPECT_TRUE(form->Button1->isEnabled());
}

TEST_F(ConnectEndToEndTest, ConnectOverTcpToTheSimulator) {
    EXPECT_TRUE(Connect());
    EXPECT_EQ(Messages().at(1), "Open Reader Successfully !");
    EXPECT_EQ(Panel(0), "TCP/IP:Open");
    form->Button2->Click();
    EXPECT_EQ(Panel(0), "TCP/IP:Close");
}

TEST_F(ConnectEndToEndTest, ConnectToAMissingPortFails) {
    ChoosePort("COM2");   // not mapped: its default device is not a reader here
    setenv("READER_COM2", (dir / "nothing").c_str(), 1);
    form->Button1->Click();
    EXPECT_EQ(Messages().back(), "Open Reader Failed !");
    EXPECT_EQ(Panel(1), "Communication Invalid");
    unsetenv("READER_COM2");
}

}  // namespace
