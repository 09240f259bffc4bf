// The "Communication Port" tab through the real library to the simulated reader, which moves to
// the port and station written once it is reset. Loopback only: the addresses on the tab are only
// shown and written into the reader's memory.
#include "SimWindowFixture.h"

#include "PageState.h"

#include <QTest>

#include <unistd.h>

#include "Loopback.h"

namespace {

using Texts = std::vector<std::string>;

// A loopback port nobody listens on now.
uint16_t FreePort() {
    uint16_t port = 0;
    close(test::BindLoopback(port));
    return port;
}

class CommPortEndToEndTest : public SimWindowFixture {
protected:
    std::vector<std::string> SimArgs() override { return {"--reset-delay-ms", "20", "--follow-port"}; }
};

TEST_F(CommPortEndToEndTest, QueryShowsTheFactorySettings) {
    ASSERT_TRUE(Connect());
    ShowPage(TForm1::TabCommunicationPort);
    auto &f = *form;
    f.Edit97->SetText("1");
    f.Edit100->SetText("9");
    f.Edit105->SetText("9");
    f.Edit3->SetText("5");
    EXPECT_EQ(QueryPara(), "Query Communication Parameter Successfully !");
    EXPECT_EQ(ControlStates({f.Edit97, f.Edit98, f.Edit99, f.Edit100, f.Edit101, f.Edit102, f.Edit103, f.Edit104,
                             f.Edit105, f.Edit3, f.CheckBox3, f.CheckBox2, f.Edit115, f.ComboBox12, f.ComboBox11,
                             f.ComboBox9}),
              (Texts{"4001", "192", "168", "1", "190", "255", "255", "255", "0", "1", "-", "-", "FF", "0", "0", "9"}));
}

TEST_F(CommPortEndToEndTest, AfterUpdateReaderTheReaderAnswersOnTheNewPortAndStation) {
    ASSERT_TRUE(Connect());
    ShowPage(TForm1::TabCommunicationPort);
    const uint16_t port = FreePort();
    ASSERT_NE(port, 0);
    ASSERT_NE(port, sim->Port());
    form->Edit97->SetText(QString::number(port));
    form->Edit3->SetText("7");
    EXPECT_EQ(SetupPara(), "Setup Communication Parameter Successfully !");
    form->Button3->Click();
    ASSERT_EQ(Messages().back(), "Update Reader Parameter Successfully !");

    // The reader takes a moment to come back; station 7 on the new port answers once it has.
    const std::string moved = "127.0.0.1:" + std::to_string(port);
    ChooseStation(7);
    bool linked = false;
    for (int attempt = 0; attempt < 100 && !(linked = Connect(moved)); ++attempt) QTest::qWait(20);
    ASSERT_TRUE(linked);
    EXPECT_EQ(QueryPara(), "Query Communication Parameter Successfully !");
    EXPECT_EQ(form->Edit97->Text().toStdString(), std::to_string(port));
    EXPECT_EQ(form->Edit3->Text(), "7");
    form->Button2->Click();

    // Another station on the new port, and any station on the old one, find nobody.
    ChooseStation(1);
    EXPECT_FALSE(Connect(moved));
    ChooseStation(0);
    EXPECT_FALSE(Connect(sim->Address()));
    EXPECT_EQ(Messages().back(), "Open Reader Failed !");
}

}  // namespace
