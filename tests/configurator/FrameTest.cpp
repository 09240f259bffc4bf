// The configurator window as a whole: its controls at start, the log, the link handling.
#include "ConfiguratorFixture.h"

#include <QScrollBar>
#include <QTime>

#include <regex>

namespace {

using Calls = std::vector<std::string>;

// Fixture for the window against the fake library. fake::Push and fake::PushStatus script the
// answers, fake::Calls, CallsOf and Names read back the recorded calls, and Messages, Panel and
// LogLines read back what the window shows.
class FrameTest : public ConfiguratorFixture {
protected:
    // Expects exactly one recorded call of the named function and returns it. With none recorded,
    // it returns a default Call, so the caller can still read its fields after the failed
    // expectation instead of calling front() on an empty vector.
    static fake::Call Only(const char *fn) {
        auto calls = fake::CallsOf(fn);
        EXPECT_EQ(calls.size(), 1u) << fn;
        return calls.empty() ? fake::Call{} : calls.front();
    }
    // Enabled states in the order Connect, Disconnect, Update Reader, Query Para, Setup Para, so
    // that one comparison with NotLinked or Linked checks all five buttons at once.
    std::vector<bool> LinkButtons() {
        return {form->Button1->isEnabled(), form->Button2->isEnabled(), form->Button3->isEnabled(),
                form->BitBtn3->isEnabled(), form->BitBtn4->isEnabled()};
    }
    // Unlinked, only Connect is usable; once linked, Connect is off and the other four are on.
    // Quit and Clear Info are not part of this pattern.
    const std::vector<bool> NotLinked{true, false, false, false, false};
    const std::vector<bool> Linked{false, true, true, true, true};
};

// "<n>   <long time>  :  <message>"
void ExpectLine(const std::string &line, int number, const std::string &message) {
    // Head and tail are matched as exact text and only the middle is parsed, since the time
    // differs on each run. For number 2 and "Open Reader Successfully !" the line must start with
    // "2   " and end with "  :  Open Reader Successfully !".
    const std::string head = std::to_string(number) + "   ";
    const std::string tail = "  :  " + message;
    // This fatal check comes first because a shorter line would make line.size() - tail.size()
    // wrap around, and the substr calls below would throw instead of failing.
    ASSERT_GE(line.size(), head.size() + tail.size()) << line;
    EXPECT_EQ(line.substr(0, head.size()), head) << line;
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    // The time is whatever lies between head and tail, and it must parse with the same long time
    // format the log writes.
    const QString time = QString::fromStdString(line.substr(head.size(), line.size() - head.size() - tail.size()));
    EXPECT_TRUE(QTime::fromString(time, LongTimeFormat()).isValid()) << line;
}

// Building the window writes its first log line and makes no library call. The start state checked
// here is what the port, rate and station tests begin from.
TEST_F(FrameTest, StartsWithProgramRunningAsLineOneAndTouchesNoReader) {
    ASSERT_EQ(LogLines().size(), 1u);
    ExpectLine(LogLines()[0], 1, "Program Running !");
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_EQ(LinkButtons(), NotLinked);
    EXPECT_TRUE(form->Button4->isEnabled());
    EXPECT_TRUE(form->BitBtn2->isEnabled());
    EXPECT_EQ(Panel(0), "COM1:Close");
    EXPECT_EQ(Panel(1), "");
    EXPECT_EQ(Panel(2), "");
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(form->PageControl2->ActivePageIndex(), 0);
    EXPECT_EQ(form->PageControl5->ActivePageIndex(), 0);
    EXPECT_EQ(form->ComboBox1->Text(), "COM1");
    EXPECT_EQ(form->ComboBox7->ItemIndex(), 0);
    EXPECT_EQ(form->ComboBox2->ItemIndex(), 0);
    // The rate list is shown and the address edit hidden because COM1 is the starting port.
    EXPECT_TRUE(form->ComboBox2->Visible());
    EXPECT_FALSE(form->Edit71->Visible());
    EXPECT_EQ(form->Label2->Caption(), "Baud Rate");
}

TEST_F(FrameTest, WindowHasItsControlsUnderTheirNames) {
    EXPECT_EQ(form->objectName(), "Form1");
    // Equal minimum and maximum sizes are how a fixed size shows in Qt.
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the window has a fixed size";
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->Caption().contains("Parvane"));
    EXPECT_TRUE(form->Caption().contains(PARVANE_VERSION));

    // Captions are compared exactly and in tab order, including the double space in "Antenna
    // Power".
    const std::vector<std::pair<TPageControl *, QStringList>> pages{
        {form->PageControl1, {"Reader", "RF Parameter", "Communication Port", "Frame Format", "I/O Parameter"}},
        {form->PageControl2, {"Work Mode", "Other Function"}},
        {form->PageControl5, {"Antenna  Power", "Frequency", "Supported Protocol"}},
    };
    for (const auto &[control, captions] : pages) {
        QStringList shown;
        for (int i = 0; i < control->PageCount(); ++i) shown << control->tabText(i);
        EXPECT_EQ(shown, captions) << control->objectName().toStdString();
        EXPECT_TRUE(control->HotTrack());
    }
    // The sheet names are not numbered in tab order, so this pins which sheet sits at each
    // position of PageControl1.
    const QStringList sheets{"TabSheet1", "TabSheet8", "TabSheet4", "TabSheet2", "TabSheet9"};
    for (int i = 0; i < sheets.size(); ++i) EXPECT_EQ(form->PageControl1->widget(i)->objectName(), sheets[i]);
    EXPECT_EQ(form->PageControl5->widget(0)->objectName(), "TabSheet17");
    EXPECT_EQ(form->PageControl5->widget(1)->objectName(), "TabSheet18");
    EXPECT_EQ(form->PageControl5->widget(2)->objectName(), "TabSheet19");

    const std::vector<std::pair<QAbstractButton *, QString>> buttons{
        {form->Button1, "Connect"},    {form->Button2, "Disconnect"}, {form->Button3, "Update Reader"},
        {form->Button4, "Quit"},       {form->BitBtn2, "Clear Info"}, {form->BitBtn3, "Query Para"},
        {form->BitBtn4, "Setup Para"},
    };
    for (const auto &[button, caption] : buttons) EXPECT_EQ(button->text(), caption);
    EXPECT_EQ(form->GroupBox2->Caption(), "Communication Settings");
    EXPECT_EQ(form->Label1->Caption(), "Comm Port");
    EXPECT_EQ(form->Label23->Caption(), "Station");

    // TCP/IP and USB come before the COM ports, so a port's list index is not its COM number.
    EXPECT_EQ(form->ComboBox1->Items()->ToStringList(),
              (QStringList{"TCP/IP", "USB", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}));
    // The port list is a pure drop-down list, while the station box below is editable
    // (csDropDown). TypedStationTextSends255AtEachCharacterAndAtConnect relies on that.
    EXPECT_EQ(form->ComboBox1->Style(), csDropDownList);
    EXPECT_EQ(form->ComboBox2->Items()->ToStringList(),
              (QStringList{"9600   bps", "19200  bps", "38400  bps", "57600  bps", "115200 bps"}));
    // "Arbitrary" comes first, so the item index of "Station n" is n.
    QStringList stations{"Arbitrary"};
    for (int i = 1; i <= 10; ++i) stations << QString("Station %1").arg(i);
    EXPECT_EQ(form->ComboBox7->Items()->ToStringList(), stations);
    EXPECT_EQ(form->ComboBox7->Style(), csDropDown);
    EXPECT_EQ(form->Edit71->geometry(), form->ComboBox2->geometry()) << "the address edit takes the rate's place";

    EXPECT_FALSE(form->Memo1->ReadOnly());
    ASSERT_EQ(form->StatusBar1->PanelCount(), 3);
    // Expected widths of the three status bar panels, all of them centred.
    const int widths[] = {75, 130, 50};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(form->StatusBar1->Panels(i)->Width(), widths[i]);
        EXPECT_EQ(form->StatusBar1->Panels(i)->Alignment(), taCenter);
    }
    EXPECT_FALSE(form->Image1->Empty()) << "the picture is part of the layout";
}

// The information log has a vertical scroll bar only, so long lines wrap.
TEST_F(FrameTest, LogScrollsDownwardsOnly) {
    EXPECT_EQ(form->Memo1->ScrollBars(), ssVertical);
}

// Each AddInfo number follows the memo's line count at that moment, not a count of earlier AddInfo
// calls. The start line plus two typed lines make 3, so the next entry is 4. Clear Info empties
// the memo, so numbering starts again at 1.
TEST_F(FrameTest, NumberingFollowsTheMemoIncludingTypedLinesAndRestartsAfterClear) {
    form->Memo1->SetFocus();
    // Ctrl+End puts the caret after the log's last text, so typing does not land inside the first
    // line.
    QTest::keyClick(form->Memo1, Qt::Key_End, Qt::ControlModifier);
    // The log's last line ends with a line break, so typing starts a line of its own.
    Type(form->Memo1, "note one");
    QTest::keyClick(form->Memo1, Qt::Key_Return);
    Type(form->Memo1, "note two");
    ASSERT_EQ(form->Memo1->Lines()->Count(), 3);
    form->AddInfo("after typing");
    ExpectLine(LogLines().back(), 4, "after typing");

    form->BitBtn2->Click();
    EXPECT_EQ(form->Memo1->Lines()->Count(), 0);
    // Clearing also scrolls the log back to the top.
    EXPECT_EQ(form->Memo1->verticalScrollBar()->value(), 0);
    form->AddInfo("first again");
    ASSERT_EQ(LogLines().size(), 1u);
    ExpectLine(LogLines()[0], 1, "first again");
}

TEST_F(FrameTest, ConnectOnComLinksAndLogsBothVersionsUnsigned) {
    // Status 0 is success. The bytes 128, 255 and 200 must print as unsigned decimals, not as
    // negative numbers.
    fake::Push("GetFirmwareVersion", fake::Answer{0, {2, 128, 255, 7}});
    fake::Push("GetSdkVersion", fake::Answer{0, {1, 0, 200, 13}});
    form->Button1->Click();

    const auto names = fake::Names();
    ASSERT_GE(names.size(), 4u);
    // Connect opens, runs the link test, then reads both versions, in this order and before
    // anything else.
    EXPECT_EQ(Calls(names.begin(), names.begin() + 4),
              (Calls{"OpenReader", "StopRFwork", "GetFirmwareVersion", "GetSdkVersion"}));
    // Then the frequency page's reload and probe, which its own tests follow.
    for (size_t i = 4; i < names.size(); ++i) EXPECT_EQ(names[i], "GetParameter");
    const auto open = Only("OpenReader");
    EXPECT_EQ(open.args, (std::vector<int64_t>{PORT_SERIAL}));
    EXPECT_EQ(open.text, "COM1");
    // StopRFwork and GetSdkVersion receive 1, which is the value g_ReaderHandle holds after the
    // open.
    EXPECT_EQ(Only("StopRFwork").args, (std::vector<int64_t>{1}));
    EXPECT_EQ(Only("GetFirmwareVersion").data, (std::vector<uint8_t>{0, 0, 0, 0})) << "the record starts zeroed";
    EXPECT_EQ(Only("GetSdkVersion").args, (std::vector<int64_t>{1}));
    EXPECT_EQ(g_ReaderHandle, 1u);

    EXPECT_EQ(Messages(), (Calls{"Program Running !", "Open Reader Successfully !",
                                 "Reader Firmware Version is V 2.128.255.7 !", "Reader SDK Version is V 1.0.200.13 !"}));
    ExpectLine(LogLines()[1], 2, "Open Reader Successfully !");
    ExpectLine(LogLines()[3], 4, "Reader SDK Version is V 1.0.200.13 !");
    EXPECT_EQ(Panel(0), "COM1:Open");
    EXPECT_EQ(Panel(1), "Communication Valid");
    EXPECT_EQ(LinkButtons(), Linked);
    // Tag 1 marks a serial link; the USB and TCP/IP cases in PortCase expect 2. Update Reader goes
    // by this kind, not by the port chosen later (see PortChangedWhileLinkedKeepsTheLinkKind).
    EXPECT_EQ(form->ComboBox1->Tag(), 1);
}

// A nonzero status with no data leaves both records as the window set them, printing 0.0.0.0. On
// the second connect only the SDK read fails, and its line is expected to show the firmware bytes
// 9.8.7.6.
TEST_F(FrameTest, UnfilledVersionRecordsShowZerosOrTheFirmwareBytes) {
    fake::Push("GetFirmwareVersion", fake::Answer{1, {}});
    fake::Push("GetSdkVersion", fake::Answer{1, {}});
    form->Button1->Click();
    EXPECT_EQ(MessagesSince(2), (Calls{"Reader Firmware Version is V 0.0.0.0 !", "Reader SDK Version is V 0.0.0.0 !"}));

    form->Button2->Click();
    fake::Push("GetFirmwareVersion", fake::Answer{0, {9, 8, 7, 6}});
    fake::Push("GetSdkVersion", fake::Answer{1, {}});
    const int mark = Mark();
    form->Button1->Click();
    EXPECT_EQ(MessagesSince(mark + 1).back(), "Reader SDK Version is V 9.8.7.6 !");
}

// One row of the port table: the ComboBox1 entry to choose and what Connect is expected to pass
// and record for it.
struct PortCase {
    const char *port;
    const char *address;   // Edit71's text, for TCP/IP
    // Expected first argument of OpenReader.
    int64_t portType;
    // Whether OpenReader got a null pointer instead of a text.
    bool nullText;
    std::string text;
    // Expected ComboBox1 Tag after connecting: 1 for a COM port, 2 otherwise.
    int linkKind;
};

class ConnectPortTest : public FrameTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(ConnectPortTest, PassesPortTypeAndText) {
    const PortCase &c = GetParam();
    ChoosePort(c.port);
    if (c.address) form->Edit71->SetText(c.address);
    form->Button1->Click();
    const auto open = Only("OpenReader");
    EXPECT_EQ(open.args, (std::vector<int64_t>{c.portType}));
    EXPECT_EQ(open.nullText, c.nullText);
    EXPECT_EQ(open.text, c.text);
    EXPECT_EQ(form->ComboBox1->Tag(), c.linkKind);
    EXPECT_EQ(Panel(0), std::string(c.port) + ":Open");
}

// USB passes a null text. TCP/IP passes Edit71's text as typed, with no check that it is an
// address, but an empty edit becomes a null pointer rather than an empty string. COM ports pass
// their own name.
INSTANTIATE_TEST_SUITE_P(
    Ports, ConnectPortTest,
    ::testing::Values(PortCase{"USB", nullptr, PORT_USB, true, "", 2},
                      PortCase{"TCP/IP", "127.0.0.1:4001", PORT_TCPIP, false, "127.0.0.1:4001", 2},
                      PortCase{"TCP/IP", "not an address", PORT_TCPIP, false, "not an address", 2},
                      PortCase{"TCP/IP", "", PORT_TCPIP, true, "", 2},
                      PortCase{"COM8", nullptr, PORT_SERIAL, false, "COM8", 1}));

// Choosing a station sends its number at once. Connect sends the current station again as its very
// first call, ahead of OpenReader.
TEST_F(FrameTest, StationChoiceSendsItsNumberOnChangeAndAtConnect) {
    ChooseStation(3);
    EXPECT_EQ(Only("SelectStation").args, (std::vector<int64_t>{3}));
    ChooseStation(10);
    fake::ClearCalls();
    form->Button1->Click();
    EXPECT_EQ(fake::Names().front(), "SelectStation");
    EXPECT_EQ(Only("SelectStation").args, (std::vector<int64_t>{10}));
}

// Index 0, "Arbitrary", sends 255 when chosen, but Connect then sends no station at all.
TEST_F(FrameTest, ArbitrarySends255OnChangeAndNothingAtConnect) {
    ChooseStation(4);
    ChooseStation(0);
    EXPECT_EQ(fake::CallsOf("SelectStation").back().args, (std::vector<int64_t>{255}));
    fake::ClearCalls();
    form->Button1->Click();
    EXPECT_TRUE(fake::CallsOf("SelectStation").empty());
}

// Each of the nine characters of "Station 3" counts as a change and sends 255, because typed text
// is not an item index. At Connect the text still counts as typed, so 255 is sent once more.
TEST_F(FrameTest, TypedStationTextSends255AtEachCharacterAndAtConnect) {
    // Even a typed item's name stays typed text when the focus moves on to Connect.
    form->activateWindow();
    // QTest key events only reach the line edit once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->ComboBox7->lineEdit()->setFocus();
    form->ComboBox7->lineEdit()->selectAll();
    TypeStation("Station 3");
    // Focus moves as it would on a mouse click. Losing focus must not turn the text into item 3.
    form->Button1->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(form->Button1->hasFocus());
    const auto typed = fake::CallsOf("SelectStation");
    ASSERT_EQ(typed.size(), 9u);
    for (const auto &c : typed) EXPECT_EQ(c.args, (std::vector<int64_t>{255}));
    fake::ClearCalls();
    form->Button1->Click();
    EXPECT_EQ(Only("SelectStation").args, (std::vector<int64_t>{255}));
}

TEST_F(FrameTest, FailedOpenOrLinkTestClosesAndLogsFailure) {
    // Any nonzero status, here 3, counts as a failure. A failed open stops before the link test,
    // and a failed link test stops before the version reads. Both paths close g_ReaderHandle.
    // Every pass must end NotLinked, or the next Connect click would do nothing.
    for (const char *failing : {"OpenReader", "StopRFwork"}) {
        SCOPED_TRACE(failing);
        fake::ClearCalls();
        fake::PushStatus(failing, 3);
        const int mark = Mark();
        form->Button1->Click();
        const Calls expected = std::string(failing) == "OpenReader" ? Calls{"OpenReader", "CloseReader"}
                                                                    : Calls{"OpenReader", "StopRFwork", "CloseReader"};
        EXPECT_EQ(fake::Names(), expected);
        EXPECT_EQ(Only("CloseReader").args, (std::vector<int64_t>{g_ReaderHandle}));
        EXPECT_EQ(MessagesSince(mark), (Calls{"Open Reader Failed !"}));
        EXPECT_EQ(Panel(0), "COM1:Close");
        EXPECT_EQ(Panel(1), "Communication Invalid");
        EXPECT_EQ(LinkButtons(), NotLinked);
    }
}

// While linked, choosing COM5 leaves the panel at "COM1:Open". Disconnect then shows the port now
// chosen, clears the second panel and logs nothing.
TEST_F(FrameTest, DisconnectClosesAndShowsThePortNowChosen) {
    ConnectLinked();
    const int mark = Mark();
    ChoosePort("COM5");   // the link and its kind stay as they are
    EXPECT_EQ(Panel(0), "COM1:Open");
    form->Button2->Click();
    EXPECT_EQ(fake::Names(), (Calls{"CloseReader"}));
    EXPECT_EQ(Only("CloseReader").args, (std::vector<int64_t>{1}));
    EXPECT_EQ(Panel(0), "COM5:Close");
    EXPECT_EQ(Panel(1), "");
    EXPECT_EQ(LinkButtons(), NotLinked);
    EXPECT_TRUE(MessagesSince(mark).empty());
}

TEST_F(FrameTest, PortChoiceSwapsTheRateForTheAddress) {
    ChoosePort("TCP/IP");
    EXPECT_EQ(form->Label2->Caption(), "IP Address");
    EXPECT_TRUE(form->Edit71->Visible());
    EXPECT_FALSE(form->ComboBox2->Visible());
    // The rate is moved while it is hidden; choosing a COM port puts it back to index 0. Choosing
    // a port makes no call and does not touch the first panel.
    form->ComboBox2->SetItemIndex(3);
    ChoosePort("COM3");
    EXPECT_EQ(form->Label2->Caption(), "Baud Rate");
    EXPECT_FALSE(form->Edit71->Visible());
    EXPECT_TRUE(form->ComboBox2->Visible());
    EXPECT_EQ(form->ComboBox2->ItemIndex(), 0);
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_EQ(Panel(0), "COM1:Close");
}

// Each case connects its ports one after another, disconnecting in between. SetBaudRate is sent
// only when the latest connect was a COM port: in {"COM2", "USB"} the earlier serial link does not
// carry over. The rate goes with the handle as {handle, 0}.
TEST_F(FrameTest, UpdateReaderSendsTheRateOnlyAfterAComConnect) {
    struct Case {
        std::vector<const char *> connects;   // ports connected in turn, disconnecting between
        bool sendsRate;
    };
    const std::vector<Case> cases{
        {{"TCP/IP"}, false}, {{"USB"}, false}, {{"COM2"}, true},
        {{"TCP/IP", "COM2"}, true}, {{"USB", "COM2"}, true}, {{"COM2", "USB"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.connects.back());
        for (size_t i = 0; i < c.connects.size(); ++i) {
            if (i) form->Button2->Click();
            ChoosePort(c.connects[i]);
            form->Button1->Click();
        }
        fake::ClearCalls();
        const int mark = Mark();
        // Update Reader ends unlinked, like Disconnect. The first panel names the last port
        // connected, which is also the one chosen here.
        form->Button3->Click();
        const Calls expected = c.sendsRate ? Calls{"SetBaudRate", "ResetReader", "CloseReader"}
                                           : Calls{"ResetReader", "CloseReader"};
        EXPECT_EQ(fake::Names(), expected);
        if (c.sendsRate) {
            EXPECT_EQ(Only("SetBaudRate").args, (std::vector<int64_t>{g_ReaderHandle, 0}));
        }
        EXPECT_EQ(MessagesSince(mark), (Calls{"Update Reader Parameter Successfully !"}));
        EXPECT_EQ(Panel(0), std::string(c.connects.back()) + ":Close");
        EXPECT_EQ(Panel(1), "");
        EXPECT_EQ(LinkButtons(), NotLinked);
    }
}

// The Tag left by the USB connect decides, so no SetBaudRate is sent even though COM4 is chosen.
// The panel still names COM4.
TEST_F(FrameTest, PortChangedWhileLinkedKeepsTheLinkKind) {
    ChoosePort("USB");
    ConnectLinked();
    ChoosePort("COM4");
    form->Button3->Click();
    EXPECT_EQ(fake::Names(), (Calls{"ResetReader", "CloseReader"}));
    EXPECT_EQ(Panel(0), "COM4:Close");
}

// Status 5 fails one step per pass, yet all three steps are still called and only the single
// failure line is logged. A failed close leaves the panels at open and valid, but the buttons
// still return to NotLinked. That is why ConnectLinked can re-link on each pass.
TEST_F(FrameTest, UpdateReaderRunsEveryStepAndAnyFailureFailsIt) {
    for (const char *failing : {"SetBaudRate", "ResetReader", "CloseReader"}) {
        SCOPED_TRACE(failing);
        ConnectLinked();
        fake::PushStatus(failing, 5);
        const int mark = Mark();
        form->Button3->Click();
        EXPECT_EQ(fake::Names(), (Calls{"SetBaudRate", "ResetReader", "CloseReader"}));
        EXPECT_EQ(MessagesSince(mark), (Calls{"Update Reader Parameter Failed !"}));
        EXPECT_EQ(LinkButtons(), NotLinked);
        const bool closeFailed = std::string(failing) == "CloseReader";
        EXPECT_EQ(Panel(0), closeFailed ? "COM1:Open" : "COM1:Close");
        EXPECT_EQ(Panel(1), closeFailed ? "Communication Valid" : "");
    }
}

// Quit closes g_ReaderHandle even when nothing was opened, so it passes 0, then hides the window.
TEST_F(FrameTest, QuitBeforeAnyConnectClosesHandleZero) {
    form->Button4->Click();
    EXPECT_EQ(fake::Names(), (Calls{"CloseReader"}));
    EXPECT_EQ(Only("CloseReader").args, (std::vector<int64_t>{0}));
    EXPECT_FALSE(form->isVisible());
}

// Disconnect leaves g_ReaderHandle at 1, so Quit closes handle 1 a second time.
TEST_F(FrameTest, QuitAfterDisconnectClosesTheClosedHandleAgain) {
    ConnectLinked();
    form->Button2->Click();
    form->Button4->Click();
    const auto closes = fake::CallsOf("CloseReader");
    ASSERT_EQ(closes.size(), 2u);
    EXPECT_EQ(closes[1].args, (std::vector<int64_t>{1}));
    EXPECT_FALSE(form->isVisible());
}

// close() does not go through Quit's handler, so no library call is made even while linked.
TEST_F(FrameTest, ClosingByTheTitleBarCallsNothing) {
    ConnectLinked();
    form->close();
    EXPECT_TRUE(fake::Calls().empty());
}

}  // namespace
