// The real window through the real libReader.so to reader-sim, over TCP and over the
// pseudo-terminal that stands in for COM1.
#include "ConsoleSimFixture.h"

using Names = std::vector<std::string>;

class ConsoleEndToEndTest : public ConsoleSimFixture {
protected:
    // The simulator's pseudo-terminal is created as com1 inside the test's temporary directory.
    // Returning false from ConnectInSetUp leaves the choice of port to each test.
    std::vector<std::string> SimArgs() override { return {"--pty", dir / "com1"}; }
    bool ConnectInSetUp() override { return false; }

    // Connects on the port and checks the three lines and both panels of a good link.
    void ConnectAndExpectLink(const QString &port) {
        // Counting the log first means only the three lines Connect adds are checked, whatever
        // came before.
        const size_t before = Messages().size();
        Connect(port);
        const Names all = Messages();
        ASSERT_EQ(all.size(), before + 3) << "log: " << (all.empty() ? "" : all.back());
        EXPECT_EQ(all[before], "Open Reader Successfully !");
        EXPECT_EQ(all[before + 1], "Reader Firmware Version is V 2.6.0.3 !");
        // The SDK line comes from the real library, so only its start and end are fixed.
        EXPECT_TRUE(all[before + 2].starts_with("Reader SDK Version id V ")) << all[before + 2];
        EXPECT_TRUE(all[before + 2].ends_with(" !"));
        EXPECT_EQ(Panel(0), (port + QStringLiteral(":Open")).toStdString());
        EXPECT_EQ(Panel(1), "Communication Valid");
        EXPECT_FALSE(form->Button1->Enabled());
        EXPECT_TRUE(form->Button2->Enabled());
    }

    test::TempDir dir;
};

TEST_F(ConsoleEndToEndTest, ConnectsOverTcpAndOverThePseudoTerminal) {
    ConnectAndExpectLink(QStringLiteral("TCP/IP"));
    Click("Button2");
    EXPECT_EQ(Panel(0), "TCP/IP:Closed");
    EXPECT_TRUE(form->Button1->Enabled());

    ConnectAndExpectLink(QStringLiteral("COM1"));
    Click("Button2");
    EXPECT_EQ(Panel(0), "COM1:Closed");
    EXPECT_TRUE(errors.empty());
}

TEST_F(ConsoleEndToEndTest, ResetOverThePseudoTerminal) {
    ConnectAndExpectLink(QStringLiteral("COM1"));
    Click("Button3");
    EXPECT_EQ(Messages().back(), "Reset Reader Successfully !");
    EXPECT_EQ(Panel(0), "COM1:Closed");
    EXPECT_EQ(Panel(1), "");
    EXPECT_TRUE(form->Button1->Enabled());
    EXPECT_FALSE(form->Button3->Enabled());
}

TEST_F(ConsoleEndToEndTest, NoReaderAtTheAddress) {
    // The address is taken before the stop, so Connect aims at a place where no simulator answers
    // any more.
    const std::string address = sim->Address();
    sim->Stop();
    Connect(QStringLiteral("TCP/IP"), address);
    EXPECT_EQ(Messages().back(), "Open Reader Failedly !");
    EXPECT_EQ(Panel(0), "TCP/IP:Closed");
    EXPECT_EQ(Panel(1), "Communication Invalid");
    EXPECT_TRUE(form->Button1->Enabled());
}
