// Connect, Disconnect, Reset Reader, Quit and the station and port choices, against the fake.
#include "ConsoleFixture.h"

#include <optional>

using namespace std::string_literals;
using Names = std::vector<std::string>;

namespace {

// One Connect scenario: the port and station chosen, the statuses that OpenReader and StopRFwork
// return, and the library calls, log lines, panels and button states that must follow.
struct ConnectCase {
    const char *label;
    QString port;
    int station;                 // item index of ComboBox12: 0 arbitrary, n "station n"
    QString address;             // Edit18 for TCP/IP
    // Zero is success, and any other status fails that step.
    ReaderStatus open, test;
    Names calls;
    // The port kind passed to OpenReader: 1 for COM ports, 2 for TCP/IP and 3 for USB.
    int portType;
    std::optional<std::string> portText;   // nullopt: null pointer
    Names messages;              // after "Program Running... !"
    std::string panel0, panel1;
    bool linked;
};

const std::vector<ConnectCase> &ConnectCases() {
    // Station 0 adds no SelectStation call. TCP/IP with an empty address and USB pass a null text
    // to OpenReader. A failed open closes at once and logs one line. A failed link test also
    // closes and logs only the open line, yet the panel still shows the port as open with the link
    // invalid.
    static const std::vector<ConnectCase> cases = {
        {"com3_arbitrary", "COM3", 0, "", 0, 0,
         {"OpenReader", "StopRFwork", "GetFirmwareVersion", "GetSdkVersion"}, 1, "COM3"s,
         {"Open Reader Successfully !", "Reader Firmware Version is V 1.2.3.4 !", "Reader SDK Version id V 5.6.7.255 !"},
         "COM3:Open", "Communication Valid", true},
        {"com8_station_1", "COM8", 1, "", 0, 0,
         {"SelectStation", "OpenReader", "StopRFwork", "GetFirmwareVersion", "GetSdkVersion"}, 1, "COM8"s,
         {"Open Reader Successfully !", "Reader Firmware Version is V 1.2.3.4 !", "Reader SDK Version id V 5.6.7.255 !"},
         "COM8:Open", "Communication Valid", true},
        {"tcp_station_10", "TCP/IP", 10, "127.0.0.1:4001", 0, 0,
         {"SelectStation", "OpenReader", "StopRFwork", "GetFirmwareVersion", "GetSdkVersion"}, 2, "127.0.0.1:4001"s,
         {"Open Reader Successfully !", "Reader Firmware Version is V 1.2.3.4 !", "Reader SDK Version id V 5.6.7.255 !"},
         "TCP/IP:Open", "Communication Valid", true},
        {"tcp_empty_address", "TCP/IP", 0, "", 0, 0,
         {"OpenReader", "StopRFwork", "GetFirmwareVersion", "GetSdkVersion"}, 2, std::nullopt,
         {"Open Reader Successfully !", "Reader Firmware Version is V 1.2.3.4 !", "Reader SDK Version id V 5.6.7.255 !"},
         "TCP/IP:Open", "Communication Valid", true},
        {"usb", "USB", 4, "", 0, 0,
         {"SelectStation", "OpenReader", "StopRFwork", "GetFirmwareVersion", "GetSdkVersion"}, 3, std::nullopt,
         {"Open Reader Successfully !", "Reader Firmware Version is V 1.2.3.4 !", "Reader SDK Version id V 5.6.7.255 !"},
         "USB:Open", "Communication Valid", true},
        {"open_fails", "COM1", 0, "", 3, 0, {"OpenReader", "CloseReader"}, 1, "COM1"s,
         {"Open Reader Failedly !"}, "COM1:Closed", "Communication Invalid", false},
        {"link_test_fails", "COM2", 0, "", 0, 4, {"OpenReader", "StopRFwork", "CloseReader"}, 1, "COM2"s,
         {"Open Reader Successfully !"}, "COM2:Open", "Communication Invalid", false},
    };
    return cases;
}

// Googletest prints a parameter through PrintTo, so a failing case is named by its label rather
// than its raw bytes.
void PrintTo(const ConnectCase &c, std::ostream *os) { *os << c.label; }

}  // namespace

class ConnectTest : public ConsoleFixture, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(ConnectTest, CallsLogAndStatusBar) {
    const ConnectCase &c = GetParam();
    Choose("ComboBox1", c.port);
    Choose(form->ComboBox12, c.station);
    // The address field is filled only for TCP/IP.
    if (c.port == QLatin1String("TCP/IP")) form->Edit18->SetText(c.address);
    fake::ClearCalls();
    fake::PushStatus("OpenReader", c.open);
    fake::PushStatus("StopRFwork", c.test);
    fake::Push("GetFirmwareVersion", {1, {1, 2, 3, 4}});       // failing version calls are still shown
    // The SDK answer ends in 255, so the log line shows that each byte is printed as an unsigned
    // number.
    fake::Push("GetSdkVersion", {0, {5, 6, 7, 255}});

    Click("Button1");

    EXPECT_EQ(fake::Names(), c.calls);
    // Station n is passed as n. Station 0 made no call, which the name list above already checks.
    if (c.station >= 1) {
        EXPECT_EQ(fake::CallsOf("SelectStation").at(0).args.at(0), c.station);
    }
    const fake::Call open = fake::CallsOf("OpenReader").at(0);
    EXPECT_EQ(open.args.at(0), c.portType);
    EXPECT_EQ(open.nullText, !c.portText.has_value());
    if (c.portText) {
        EXPECT_EQ(open.text, *c.portText);
    }

    Names expected = {"Program Running... !"};
    expected.insert(expected.end(), c.messages.begin(), c.messages.end());
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(Panel(0), c.panel0);
    EXPECT_EQ(Panel(1), c.panel1);

    EXPECT_EQ(form->Button1->Enabled(), !c.linked);
    EXPECT_EQ(form->Button2->Enabled(), c.linked);
    EXPECT_EQ(form->Button3->Enabled(), c.linked);
    // Every link-bound button follows the link and is disabled when either step failed.
    for (TButton *button : form->LinkBoundButtons()) EXPECT_EQ(button->Enabled(), c.linked) << button->objectName().toStdString();

    // The link kind that Reset Reader reads: 1 for COM ports, 2 for TCP/IP and USB.
    EXPECT_EQ(form->ComboBox1->Tag(), c.port.startsWith(QLatin1String("COM")) ? 1 : 2);
    if (c.linked) {
        // The firmware record starts zeroed; the SDK call gets the same record unzeroed.
        EXPECT_EQ(fake::CallsOf("GetFirmwareVersion").at(0).data, (std::vector<uint8_t>{0, 0, 0, 0}));
        EXPECT_EQ(fake::CallsOf("GetSdkVersion").at(0).data, (std::vector<uint8_t>{1, 2, 3, 4}));
        // The link test and the close after a failure both use the handle that the open stored in
        // g_ReaderHandle.
        EXPECT_EQ(fake::CallsOf("StopRFwork").at(0).args.at(0), int64_t(g_ReaderHandle));
    } else {
        EXPECT_EQ(fake::CallsOf("CloseReader").at(0).args.at(0), int64_t(g_ReaderHandle));
    }
    EXPECT_TRUE(errors.empty());
}

// The name generator uses each label, which must stay a valid test name: letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Ports, ConnectTest, ::testing::ValuesIn(ConnectCases()),
                         [](const auto &p) { return std::string(p.param.label); });

class FrameLinkTest : public ConsoleFixture {};

// The window starts unlinked on COM1 with the arbitrary station and 9600 bps, the baud list shown
// and the address field hidden.
TEST_F(FrameLinkTest, StartState) {
    EXPECT_EQ(form->ComboBox1->Text().toStdString(), "COM1");
    EXPECT_EQ(form->ComboBox1->Items()->Count(), 10);
    EXPECT_EQ(form->ComboBox12->Text().toStdString(), "arbitrary station");
    EXPECT_EQ(form->ComboBox12->Items()->Count(), 11);
    EXPECT_EQ(form->ComboBox2->Text().toStdString(), "9600   bps");
    EXPECT_EQ(form->Label2->Caption().toStdString(), "Baud Rate");
    EXPECT_FALSE(form->Edit18->isVisible());
    EXPECT_TRUE(form->ComboBox2->isVisible());
    EXPECT_EQ(Panel(0), "COM1:Closed");
    EXPECT_EQ(Panel(1), "");
    EXPECT_EQ(form->StatusBar1->PanelCount(), 4);
    EXPECT_TRUE(form->Button1->Enabled());
    EXPECT_FALSE(form->Button2->Enabled());
    EXPECT_FALSE(form->Button3->Enabled());
    for (TButton *button : form->LinkBoundButtons()) EXPECT_FALSE(button->Enabled()) << button->objectName().toStdString();
    EXPECT_EQ(Messages(), Names{"Program Running... !"});
    EXPECT_EQ(form->Memo1->Tag(), 2);
    // ComboBox1's Tag is still 0 because no link has been opened yet to set the link kind.
    EXPECT_EQ(form->ComboBox1->Tag(), 0);
    EXPECT_TRUE(fake::Calls().empty());   // showing the window calls nothing
    EXPECT_TRUE(form->windowTitle().startsWith(QLatin1String("Lumetto ")));
    // A fixed-size window: the operator cannot resize it.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->size(), form->minimumSize());
    EXPECT_FALSE(form->Image1->Empty());   // the picture made it into the program
}

TEST_F(FrameLinkTest, DisconnectClosesAndNamesThePortNowChosen) {
    Connect("COM1");
    Choose("ComboBox1", "COM5");   // the choice changes; the open link is not touched
    EXPECT_TRUE(fake::Calls().empty());
    Click("Button2");
    EXPECT_EQ(fake::Names(), Names{"CloseReader"});
    EXPECT_EQ(fake::Calls().at(0).args.at(0), int64_t(g_ReaderHandle));
    // The closed panel names the port chosen now, COM5, not the COM1 that was opened.
    EXPECT_EQ(Panel(0), "COM5:Closed");
    EXPECT_EQ(Panel(1), "");
    EXPECT_TRUE(form->Button1->Enabled());
    for (TButton *button : form->LinkBoundButtons()) EXPECT_FALSE(button->Enabled());
    // Connect's last line, the SDK line from the fake's zeros, is still the last line.
    EXPECT_EQ(LastMessage(), "Reader SDK Version id V 0.0.0.0 !");   // Disconnect logs nothing
}

namespace {

// One Reset Reader scenario: the statuses of the baud-rate, reset and close steps, and the calls,
// last log line and panels that follow.
struct ResetCase {
    const char *label;
    QString port;
    ReaderStatus baud, reset, close;
    Names calls;
    std::string message, panel0, panel1;
};

void PrintTo(const ResetCase &c, std::ostream *os) { *os << c.label; }

}  // namespace

class ResetTest : public ConsoleFixture, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetTest, CallsAndOutcome) {
    const ResetCase &c = GetParam();
    Connect(c.port);
    fake::PushStatus("SetBaudRate", c.baud);
    fake::PushStatus("ResetReader", c.reset);
    fake::PushStatus("CloseReader", c.close);
    Click("Button3");
    EXPECT_EQ(fake::Names(), c.calls);
    // SetBaudRate is called only on COM links, always with 0 as its second argument, and every
    // call gets the open handle.
    for (const auto &call : fake::Calls()) EXPECT_EQ(call.args.at(0), int64_t(g_ReaderHandle)) << call.fn;
    for (const auto &call : fake::CallsOf("SetBaudRate")) EXPECT_EQ(call.args.at(1), 0);
    EXPECT_EQ(LastMessage(), c.message);
    EXPECT_EQ(Panel(0), c.panel0);
    EXPECT_EQ(Panel(1), c.panel1);
    // Whatever failed, the buttons go back to the not-linked state.
    EXPECT_TRUE(form->Button1->Enabled());
    for (TButton *button : form->LinkBoundButtons()) EXPECT_FALSE(button->Enabled());
}

// Any failing step gives "Reset Reader Failedly !". The close still runs after a failed baud or
// reset step, and only a failed close keeps the panels as they were.
INSTANTIATE_TEST_SUITE_P(
    Links, ResetTest,
    ::testing::Values(
        ResetCase{"com", "COM2", 0, 0, 0, {"SetBaudRate", "ResetReader", "CloseReader"}, "Reset Reader Successfully !",
                  "COM2:Closed", ""},
        ResetCase{"tcp", "TCP/IP", 0, 0, 0, {"ResetReader", "CloseReader"}, "Reset Reader Successfully !", "TCP/IP:Closed",
                  ""},
        ResetCase{"usb", "USB", 0, 0, 0, {"ResetReader", "CloseReader"}, "Reset Reader Successfully !", "USB:Closed", ""},
        ResetCase{"baud_fails", "COM1", 5, 0, 0, {"SetBaudRate", "ResetReader", "CloseReader"},
                  "Reset Reader Failedly !", "COM1:Closed", ""},
        ResetCase{"reset_fails", "TCP/IP", 0, 4, 0, {"ResetReader", "CloseReader"}, "Reset Reader Failedly !",
                  "TCP/IP:Closed", ""},
        // A failing close leaves both panels as they were.
        ResetCase{"close_fails", "COM1", 0, 0, 1, {"SetBaudRate", "ResetReader", "CloseReader"},
                  "Reset Reader Failedly !", "COM1:Open", "Communication Valid"},
        ResetCase{"close_fails_usb", "USB", 0, 0, 1, {"ResetReader", "CloseReader"}, "Reset Reader Failedly !",
                  "USB:Open", "Communication Valid"}),
    [](const auto &p) { return std::string(p.param.label); });

// A port chosen after Connect: the status bar names it, while the baud-rate step still follows
// the kind of link that Connect opened.
TEST_F(FrameLinkTest, ResetNamesThePortNowChosenAndKeepsTheLinkKind) {
    struct Case {
        QString connected, chosen;
        Names calls;
    };
    // Opening COM1 and then choosing TCP/IP still runs the baud step; the reverse skips it.
    const Case cases[] = {
        {"COM1", "TCP/IP", {"SetBaudRate", "ResetReader", "CloseReader"}},
        {"TCP/IP", "COM3", {"ResetReader", "CloseReader"}},
    };
    for (const Case &c : cases) {
        Connect(c.connected);
        Choose("ComboBox1", c.chosen);
        // The calls are cleared after Connect, so only Reset Reader's calls are compared.
        fake::ClearCalls();
        Click("Button3");
        EXPECT_EQ(fake::Names(), c.calls) << c.connected.toStdString();
        EXPECT_EQ(Panel(0), (c.chosen + QStringLiteral(":Closed")).toStdString());
        EXPECT_EQ(Panel(1), "");
        EXPECT_EQ(LastMessage(), "Reset Reader Successfully !");
    }
}

class QuitTest : public ConsoleFixture, public ::testing::WithParamInterface<const char *> {};

// With a link, each quit button ends with SetBaudRate(handle, 0) and CloseReader, then hides the
// window.
TEST_P(QuitTest, WithLinkSetsBaudAndClosesOnAnyPort) {
    Connect("TCP/IP");   // unlike Reset Reader, Quit sets the baud rate on every kind of link
    Click(GetParam());
    EXPECT_EQ(fake::Names(), (Names{"SetBaudRate", "CloseReader"}));
    EXPECT_EQ(fake::CallsOf("SetBaudRate").at(0).args, (std::vector<int64_t>{int64_t(g_ReaderHandle), 0}));
    EXPECT_FALSE(form->isVisible());
}

TEST_P(QuitTest, WithoutLinkCallsNothing) {
    // Connect followed by Disconnect leaves no link, so quitting makes no library call.
    Connect("COM1");
    Click("Button2");
    fake::ClearCalls();
    Click(GetParam());
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_FALSE(form->isVisible());
}

// The name generator uses each button's name as the test name.
INSTANTIATE_TEST_SUITE_P(Buttons, QuitTest, ::testing::Values("BitBtn8", "BitBtn33", "BitBtn38"),
                         [](const auto &p) { return std::string(p.param); });

TEST_F(FrameLinkTest, ClosingByTitleBarCallsNothing) {
    Connect("COM1");
    // Closing through the window frame skips the quit steps, even with a link open.
    form->close();
    EXPECT_TRUE(fake::Calls().empty());
}

TEST_F(FrameLinkTest, StationChoiceSelectsAtOnceLinkedOrNot) {
    // Index 0 is sent as 255 and index n as n. The call happens on each choice, with or without a
    // link.
    Choose(form->ComboBox12, 7);
    Choose(form->ComboBox12, 0);
    ASSERT_EQ(fake::Names(), (Names{"SelectStation", "SelectStation"}));
    EXPECT_EQ(fake::Calls().at(0).args.at(0), 7);
    EXPECT_EQ(fake::Calls().at(1).args.at(0), 255);

    Connect("COM1");
    Choose(form->ComboBox12, 10);
    EXPECT_EQ(fake::Names(), Names{"SelectStation"});
    EXPECT_EQ(fake::Calls().at(0).args.at(0), 10);
    form->ComboBox12->SetItemIndex(3);   // the program's own setting is no choice
    EXPECT_EQ(fake::Calls().size(), 1u);
}

TEST_F(FrameLinkTest, PortChoiceSwapsBaudRateAndAddress) {
    // Choosing a port swaps the baud list and the address field, with no library calls.
    Choose("ComboBox1", "TCP/IP");
    EXPECT_EQ(form->Label2->Caption().toStdString(), "IP Address");
    EXPECT_TRUE(form->Edit18->isVisible());
    EXPECT_FALSE(form->ComboBox2->isVisible());
    EXPECT_EQ(form->Edit18->Text().toStdString(), TForm1::kDefaultReaderAddress);

    // A different address is typed, so the next TCP/IP choice can be seen to replace it with the
    // default.
    form->Edit18->SetText(QStringLiteral("127.0.0.1"));
    Choose("ComboBox1", "USB");
    EXPECT_EQ(form->Label2->Caption().toStdString(), "Baud Rate");
    EXPECT_FALSE(form->Edit18->isVisible());
    EXPECT_TRUE(form->ComboBox2->isVisible());

    form->ComboBox2->SetItemIndex(3);
    // A COM choice resets the baud list to its first item.
    Choose("ComboBox1", "COM4");
    EXPECT_EQ(form->ComboBox2->ItemIndex(), 0);   // back to "9600   bps"

    Choose("ComboBox1", "TCP/IP");                // the default address comes back
    EXPECT_EQ(form->Edit18->Text().toStdString(), TForm1::kDefaultReaderAddress);
    EXPECT_TRUE(fake::Calls().empty());
}

TEST_F(FrameLinkTest, DefaultAddressIsPrivate) {
    const QString address = QString::fromLatin1(TForm1::kDefaultReaderAddress);
    // Only these two prefixes are accepted.
    EXPECT_TRUE(address.startsWith(QLatin1String("192.168.")) || address.startsWith(QLatin1String("10.")));
}

// Every memo of the window has a vertical scroll bar only, so long lines wrap.
TEST_F(FrameLinkTest, MemosScrollDownwardsOnly) {
    const auto memos = form->findChildren<TMemo *>();
    // The count fixes the window at seven memos.
    EXPECT_EQ(memos.size(), 7);
    for (TMemo *memo : memos) EXPECT_EQ(memo->ScrollBars(), ssVertical) << memo->objectName().toStdString();
}

TEST_F(FrameLinkTest, MainQuitHiddenOnPagesWithTheirOwn) {
    // shown is indexed by page, so pages 2 and 3 hide BitBtn8. The visit order goes forward, back
    // to page 0 and back again, so the button must also reappear on leaving a page that hid it.
    const bool shown[] = {true, true, false, false, true};
    ASSERT_EQ(form->PageControl1->PageCount(), 5);
    for (int page : {1, 2, 3, 4, 0, 3, 1}) {
        ChoosePage(form->PageControl1, page);
        EXPECT_EQ(form->BitBtn8->Visible(), shown[page]) << "page " << page;
    }
}

TEST_F(FrameLinkTest, LinkBoundSetHoldsDisconnectResetAndEveryOperation) {
    const auto &set = form->LinkBoundButtons();
    QStringList names;
    for (TButton *button : set) names << button->objectName();
    // There are 36 buttons, none named twice. removeDuplicates returns how many it dropped, so 0
    // means each name is unique.
    EXPECT_EQ(set.size(), 36u);
    EXPECT_EQ(names.removeDuplicates(), 0);
    for (const char *name : {"Button2", "Button3", "BitBtn1", "BitBtn5", "BitBtn3", "BitBtn7", "BitBtn44", "BitBtn13",
                             "BitBtn15", "Button6", "BitBtn47", "BitBtn21", "BitBtn20", "BitBtn22", "BitBtn27",
                             "BitBtn42", "BitBtn32", "BitBtn36", "BitBtn39", "BitBtn11", "BitBtn41"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    // Connect and the quit buttons stay usable without a link, and so do the four others named
    // here.
    for (const char *name : {"Button1", "BitBtn8", "BitBtn33", "BitBtn38", "BitBtn2", "BitBtn29", "BitBtn10", "BitBtn40"})
        EXPECT_FALSE(names.contains(QLatin1String(name))) << name;
}

TEST_F(FrameLinkTest, EnterOnAFocusedFrameButtonClicksIt) {
    // Without a link every default and cancel button of the start page is disabled, and the
    // frame's own buttons are neither: Enter and Esc on a list do nothing.
    Press(form->ComboBox12, Qt::Key_Return);
    Press(form->ComboBox12, Qt::Key_Escape);
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_TRUE(form->isVisible());

    // Enter on the focused Connect button runs Connect with its full call sequence.
    Press(form->Button1, Qt::Key_Return);
    EXPECT_EQ(fake::Names(), (Names{"OpenReader", "StopRFwork", "GetFirmwareVersion", "GetSdkVersion"}));
}
