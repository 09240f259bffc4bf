// The "Communication Port" tab on the recording fake.
#include "PagesFixture.h"

#include "PageState.h"

#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture for the Communication Port tab on the recording fake. Each state helper passes a fixed
// list of controls to ControlStates. In the expected texts here, a checked box reads "x" and an
// unchecked one "-", an enabled label reads "on", a combo box reads its item index, and a disabled
// control carries an "(off)" prefix.
class CommPortTest : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        ShowPage(TForm1::TabCommunicationPort);
    }
    // The position of each entry matters: BoxesEnableTheirControls reads entries 2, 3, 7, 11, 12
    // and 13 of this list by index, so inserting or reordering controls here shifts those checks.
    Texts TcpState() {
        auto &f = *form;
        return ControlStates({f.CheckBox3, f.Edit97, f.Label33, f.Edit98, f.Edit99, f.Edit100, f.Edit101, f.Label49,
                              f.Edit102, f.Edit103, f.Edit104, f.Edit105, f.Label116, f.Edit106, f.Edit107, f.Edit108,
                              f.Edit109, f.Edit115, f.Edit116, f.Edit117, f.Edit118, f.Edit119, f.Edit120});
    }
    // The client-mode checkbox comes first, then the client port and the four address boxes with
    // their labels. The client tests read entry 1, the port label, as the sign that the group is
    // enabled.
    Texts ClientState() {
        auto &f = *form;
        return ControlStates({f.CheckBox2, f.Label118, f.Edit114, f.Label117, f.Edit112, f.Edit111, f.Edit110, f.Edit113});
    }
    // The serial and Wiegand controls. CheckBox6 is the one whose enabled state depends on both
    // CheckBox5 and the RadioButton7/RadioButton8 pair.
    Texts SerialState() {
        auto &f = *form;
        return ControlStates({f.ComboBox12, f.Edit3, f.CheckBox5, f.CheckBox6, f.RadioButton7, f.RadioButton8,
                              f.ComboBox11, f.ComboBox9, f.Edit1, f.Edit2});
    }
};

// What a factory reader holds, in the query's order (no client-mode items).
const std::vector<Bytes> FactoryAnswers{{0}, {0x0F, 0xA1}, Bytes(6, 0xFF), {192, 168, 1, 190}, {255, 255, 255, 0},
                                        {192, 168, 1, 1}, {2}, {1}, {0}, {1}, {1}, {0}, {0}, {1}, {10}, {8}, {12}};

// These are the 17 writes a fresh tab makes, in the same order as the reads answered by
// FactoryAnswers. For example, the factory port bytes 0F A1 come back here as "set 24 0FA1", which
// the tab shows as 4001.
const Texts DefaultSetup{"set 4 00",   "set 24 0FA1", "set 6 FFFFFFFFFFFF", "set 12 C0A801BE", "set 16 FFFFFF00",
                         "set 20 C0A80101", "set 3 02", "set 132 01", "set 131 00", "set 100 00", "set 140 01",
                         "set 134 00", "set 133 00", "set 135 01", "set 139 0A", "set 136 08", "set 137 0C"};

// The default setup with some of its lines replaced, by address.
Texts DefaultsWith(const Texts &changes) {
    // Each change replaces the line with the same address and keeps its position. A change whose
    // address is not in the list leaves the output unchanged.
    Texts out = DefaultSetup;
    for (const std::string &change : changes) {
        // The head keeps the trailing space: "set 24 1170" gives "set 24 ", which matches "set 24
        // 0FA1" but would not match an address that only starts with the same digits.
        const std::string head = change.substr(0, change.rfind(' ') + 1);
        for (std::string &line : out)
            if (line.rfind(head, 0) == 0) line = change;
    }
    return out;
}

// A fresh tab before any query: client controls are disabled, CheckBox6 is disabled and unchecked,
// and the MAC boxes hold FF.
TEST_F(CommPortTest, StartsWithItsDefaults) {
    EXPECT_EQ(TcpState(), (Texts{"-", "4001", "on", "192", "168", "1", "190", "on", "255", "255", "255", "0", "on",
                                 "192", "168", "1", "1", "FF", "FF", "FF", "FF", "FF", "FF"}));
    EXPECT_EQ(ClientState(), (Texts{"-", "(off)", "(off)10000", "(off)", "(off)192", "(off)168", "(off)1", "(off)100"}));
    EXPECT_EQ(SerialState(), (Texts{"0", "0", "x", "(off)-", "-", "x", "0", "9", "8", "12"}));
    EXPECT_EQ(form->GroupBox19->Caption(), "TCP/IP ");
    EXPECT_EQ(form->CheckBox6->Caption(), "Ack Tranfer");
    // The port boxes take five characters and the address and MAC boxes three, matching the
    // typed-input limits checked in TypedInputAndClamps.
    for (TEdit *e : {form->Edit97, form->Edit114}) EXPECT_EQ(e->MaxLength(), 5);
    for (TEdit *e : {form->Edit98, form->Edit113, form->Edit115, form->Edit120}) EXPECT_EQ(e->MaxLength(), 3);
}

// Every case starts from a fresh form, so only its arrange step differs from the defaults. Every
// case must also log the single success text.
TEST_F(CommPortTest, SetupWritesItsItemsInOrder) {
    struct Case {
        const char *name;
        std::function<void(TForm1 &)> arrange;
        Texts calls;
    };
    Texts client = DefaultSetup;
    client.insert(client.begin() + 7, {"set 30 2710", "set 26 C0A80164"});
    client[6] = "set 3 03";
    // Worked values: Wiegand index 1 becomes code 02 on both items 132 and 135, since the written
    // code is the index plus one. A port of 70000 minus 65536 is 4464, which is 0x1170.
    const std::vector<Case> cases{
        {"defaults: 17 items", [](TForm1 &) {}, DefaultSetup},
        {"client mode: 19 items, the server after the mode", [](TForm1 &f) { f.CheckBox2->SetChecked(true); }, client},
        // The address and mask go out while DHCP is on too.
        {"DHCP on", [](TForm1 &f) { f.CheckBox3->SetChecked(true); }, DefaultsWith({"set 4 01"})},
        {"Wiegand 34 feeds both protocol items", [](TForm1 &f) { f.ComboBox11->SetItemIndex(1); },
         DefaultsWith({"set 132 02", "set 135 02"})},
        {"a port above 65535 as its low 16 bits", [](TForm1 &f) { f.Edit97->SetText("70000"); },
         DefaultsWith({"set 24 1170"})},
        {"MAC boxes by their first two characters",
         [](TForm1 &f) {
             // Each box contributes its first two characters, and shorter text is padded with
             // leading zeros: "12F" gives 12, "A" gives 0A, "" gives 00 and "7" gives 07, so the
             // MAC becomes 0AAB120A0007.
             const char *texts[] = {"0A", "AB", "12F", "A", "", "7"};
             TEdit *boxes[] = {f.Edit115, f.Edit116, f.Edit117, f.Edit118, f.Edit119, f.Edit120};
             for (int i = 0; i < 6; ++i) boxes[i]->SetText(texts[i]);
         },
         DefaultsWith({"set 6 0AAB120A0007"})},
        {"ack with passive counts as off", [](TForm1 &f) { f.CheckBox6->SetChecked(true); }, DefaultSetup},
        {"ack with ID buffered and active",
         [](TForm1 &f) {
             // With RadioButton7 checked, CheckBox6 is enabled, so its mark is written as 01 to
             // item 133, and the transfer mode item 134 becomes 01.
             f.RadioButton7->SetChecked(true);
             f.CheckBox6->SetChecked(true);
         },
         DefaultsWith({"set 134 01", "set 133 01"})},
        {"ack checked, then ID buffered off",
         [](TForm1 &f) {
             // Unchecking CheckBox5 writes 00 to item 140 and disables CheckBox6. Its kept mark is
             // then written as 00 to item 133, while item 134 still follows RadioButton7.
             f.RadioButton7->SetChecked(true);
             f.CheckBox6->SetChecked(true);
             f.CheckBox5->SetChecked(false);
         },
         DefaultsWith({"set 140 00", "set 134 01"})},
        {"the other boxes",
         [](TForm1 &f) {
             // Worked values: baud index 4 is written as 04 (the index itself), while interval
             // index 0 is written as 01 (the index plus one). Edit1 200 becomes C8, and the first
             // IP octet 10 becomes 0A.
             f.ComboBox12->SetItemIndex(4);
             f.Edit3->SetText("7");
             f.ComboBox9->SetItemIndex(0);
             f.Edit1->SetText("200");
             f.Edit2->SetText("255");
             f.Edit98->SetText("10");
             f.Edit109->SetText("254");
         },
         DefaultsWith({"set 12 0AA801BE", "set 20 C0A801FE", "set 131 04", "set 100 07", "set 139 01", "set 136 C8",
                       "set 137 FF"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh and ShowPage run again for each case so that one case's arrangement and recorded
        // calls do not carry over into the next.
        Fresh();
        ShowPage(TForm1::TabCommunicationPort);
        c.arrange(*form);
        const Run run = SetupPara();
        EXPECT_EQ(run.calls, c.calls);
        EXPECT_EQ(run.logged, (Texts{"Setup Communication Parameter Successfully !"}));
    }
}

// The boxes are filled with non-factory text first, so matching the defaults afterwards proves the
// query overwrote them. Edit3 ends at 1 because the factory reader number read is 1.
TEST_F(CommPortTest, QueryShowsTheFactorySettings) {
    form->Edit97->SetText("1");
    form->Edit3->SetText("9");
    form->Edit117->SetText("00");
    Answers(FactoryAnswers);
    const Run run = QueryPara();
    EXPECT_EQ(run.calls, (Texts{"get 4 1", "get 24 2", "get 6 6", "get 12 4", "get 16 4", "get 20 4", "get 3 1",
                                "get 132 1", "get 131 1", "get 100 1", "get 140 1", "get 134 1", "get 133 1",
                                "get 135 1", "get 139 1", "get 136 1", "get 137 1"}));
    EXPECT_EQ(run.logged, (Texts{"Query Communication Parameter Successfully !"}));
    EXPECT_EQ(TcpState(), (Texts{"-", "4001", "on", "192", "168", "1", "190", "on", "255", "255", "255", "0", "on",
                                 "192", "168", "1", "1", "FF", "FF", "FF", "FF", "FF", "FF"}));
    EXPECT_EQ(SerialState(), (Texts{"0", "1", "x", "(off)-", "-", "x", "0", "9", "8", "12"}));
}

// Mode 1 is odd, so the query reads the client port and address as well, for 19 reads in all. The
// next four checks pin those two extra reads to positions 7 and 8.
TEST_F(CommPortTest, QueryShowsReadValuesAndFollowsThemWithItsRules) {
    // DHCP on, client mode 1, MAC 0A.., transfer active.
    Answers({{1}, {0x1F, 0x90}, {0x0A, 0xFF, 0x00, 0x12, 0xAB, 0x9C}, {10, 0, 0, 7}, {255, 0, 0, 0}, {10, 0, 0, 1}, {1},
             {0x0F, 0xA0}, {10, 0, 0, 2}, {2}, {3}, {200}, {1}, {1}, {1}, {2}, {3}, {50}, {100}});
    const Run run = QueryPara();
    EXPECT_EQ(run.calls.size(), 19u);
    EXPECT_EQ(run.calls[7], "get 30 2");
    EXPECT_EQ(run.calls[8], "get 26 4");
    EXPECT_EQ(run.logged, (Texts{"Query Communication Parameter Successfully !"}));
    // With DHCP read as 1, the IP and mask boxes are disabled but still show the values read. Port
    // bytes 1F 90 show as 8080, and client port bytes 0F A0 show as 4000.
    EXPECT_EQ(TcpState(), (Texts{"x", "8080", "(off)", "(off)10", "(off)0", "(off)0", "(off)7", "(off)", "(off)255",
                                 "(off)0", "(off)0", "(off)0", "on", "10", "0", "0", "1", "0A", "FF", "00", "12", "AB",
                                 "9C"}));
    EXPECT_EQ(ClientState(), (Texts{"x", "on", "4000", "on", "10", "0", "0", "2"}));
    // Worked mapping: baud code 3 shows as index 3, protocol code 2 (item 135) as index 1, and
    // interval code 3 as index 2. Transfer mode 1 checks RadioButton7, which leaves CheckBox6
    // enabled.
    EXPECT_EQ(SerialState(), (Texts{"3", "200", "x", "x", "x", "-", "1", "2", "50", "100"}));

    // Client mode 1 is written back as 3.
    const Run setup = SetupPara();
    ASSERT_EQ(setup.calls.size(), 19u);
    EXPECT_EQ(setup.calls[6], "set 3 03");
}

// Each read outside a list shows as index -1 and is written back as no choice: baud -1 becomes FF,
// and protocol or interval -1 becomes 00 through the index-plus-one rule.
TEST_F(CommPortTest, ReadValuesOutsideTheListsAreWrittenBackAsNoChoice) {
    struct Case {
        const char *name;
        std::vector<std::pair<size_t, Bytes>> reads;   // index into the factory answers, value
        Texts serial;
        Texts written;   // setup lines that differ from the defaults
    };
    const std::vector<Case> cases{
        {"baud code 5", {{8, {5}}}, {"-1", "1", "x", "(off)-", "-", "x", "0", "9", "8", "12"},
         {"set 131 FF", "set 100 01"}},
        {"protocol and interval 0", {{7, {0}}, {13, {0}}, {14, {0}}},
         {"0", "1", "x", "(off)-", "-", "x", "-1", "-1", "8", "12"},
         {"set 132 00", "set 135 00", "set 139 00", "set 100 01"}},
        {"item 15 wins over item 9", {{7, {1}}, {13, {2}}}, {"0", "1", "x", "(off)-", "-", "x", "1", "9", "8", "12"},
         {"set 132 02", "set 135 02", "set 100 01"}},
        // The transfer mode read is written back as it was.
        {"transfer mode 2 leaves both clear", {{11, {2}}}, {"0", "1", "x", "(off)-", "-", "-", "0", "9", "8", "12"},
         {"set 134 02", "set 100 01"}},
        {"DHCP 2 is off", {{0, {2}}}, {"0", "1", "x", "(off)-", "-", "x", "0", "9", "8", "12"}, {"set 100 01"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ShowPage(TForm1::TabCommunicationPort);
        // The overrides index into the 17 factory answers, which have no client items, so index 7
        // is item 132 and index 13 is item 135.
        auto answers = FactoryAnswers;
        for (const auto &[at, value] : c.reads) answers[at] = value;
        Answers(answers);
        QueryPara();
        EXPECT_EQ(SerialState(), c.serial);
        EXPECT_FALSE(form->CheckBox3->Checked());
        // "set 100 01" appears in every case because the factory reader number read is 1, while
        // DefaultSetup assumes Edit3 holds 0.
        EXPECT_EQ(SetupPara().calls, DefaultsWith(c.written));
    }
}

// When item 135 fails, item 132's read value 2 still sets ComboBox11 to index 1. The failure logs
// one item text plus the summary text.
TEST_F(CommPortTest, OnlyItem9ReadShowsItem9) {
    auto answers = FactoryAnswers;
    answers[7] = {2};
    answers[13] = {};   // item 15 fails
    Answers(answers);
    EXPECT_EQ(QueryPara().logged, (Texts{"Query Wiegand Protocol Parameter Failed !", "Query Communication Parameter Failed !"}));
    EXPECT_EQ(form->ComboBox11->ItemIndex(), 1);
}

TEST_F(CommPortTest, FailuresLogTheirTextsIncludingTheRepeatedOnes) {
    form->CheckBox2->SetChecked(true);
    // Client mode is on, so the setup makes 19 writes and all of them fail. Each failure logs its
    // own text, and a summary line comes last, giving 20 texts.
    for (int i = 0; i < 19; ++i) FailWrite();
    EXPECT_EQ(SetupPara().logged,
              (Texts{"Setup DHCP Parameter Failed !", "Setup Port Number Parameter Failed !",
                     "Setup MAC Address Parameter Failed !", "Setup IP Address Parameter Failed !",
                     "Setup Subnet Mask Parameter Failed !", "Setup Default Gateway Parameter Failed !",
                     "Setup Client Mode Parameter Failed !", "Setup Client Port Number Parameter Failed !",
                     "Setup IP Address Parameter Failed !", "Setup RS-485 Parameter Failed !",
                     "Setup RS-485 Baud Rate Parameter Failed !", "Setup Reader Number Parameter Failed !",
                     "Setup ID Buffered Parameter Failed !", "Setup RS-485 Tranfer Mode Parameter Failed !",
                     "Setup Ack Transfer Parameter Failed !", "Setup Wiegand Protocol Parameter Failed !",
                     "Setup Wiegand Interval Parameter Failed !", "Setup Wiegand Pulse Width Parameter Failed !",
                     "Setup Wiegand Pulse Period Parameter Failed !", "Setup Communication Parameter Failed !"}));

    const Texts tcp = TcpState(), client = ClientState(), serial = SerialState();
    // Nineteen empty answers make every read fail, including the client reads, because CheckBox2
    // is still checked. The three state comparisons that follow show that a failed read leaves its
    // controls unchanged.
    Answers(std::vector<Bytes>(19));
    EXPECT_EQ(QueryPara().logged,
              (Texts{"Query DHCP Parameter Failed !", "Query Port Number Parameter Failed !",
                     "Query MAC Address Parameter Failed !", "Query IP Address Parameter Failed !",
                     "Query Subnet Mask Parameter Failed !", "Query Default Gateway Parameter Failed !",
                     "Query Client Mode Parameter Failed !", "Query Port Number Parameter Failed !",
                     "Query IP Address Parameter Failed !", "Query RS-485 Protocol Parameter Failed !",
                     "Query RS-485 Baud Rate Parameter Failed !", "Query Reader Number Parameter Failed !",
                     "Query ID Buffered Parameter Failed !", "Query RS-485 Transfer Mode Parameter Failed !",
                     "Query Ack Transfer Parameter Failed !", "Query Wiegand Protocol Parameter Failed !",
                     "Query Wiegand Interval Parameter Failed !", "Query Wiegand Pulse Width Parameter Failed !",
                     "Query Wiegand Pulse Period Parameter Failed !", "Query Communication Parameter Failed !"}));
    EXPECT_EQ(TcpState(), tcp);
    EXPECT_EQ(ClientState(), client);
    EXPECT_EQ(SerialState(), serial);

    // The one failing write of the transfer mode.
    fake::ClearCalls();
    // Only the 14th write of the 19-item client order, item 134, fails. Only two texts are logged,
    // which shows the writes after the queued answers succeed.
    for (int i = 0; i < 13; ++i) AnswerWrite();
    FailWrite();
    EXPECT_EQ(SetupPara().logged,
              (Texts{"Setup RS-485 Tranfer Mode Parameter Failed !", "Setup Communication Parameter Failed !"}));
}

// The pointer to member selects which port box to empty. The empty box must raise exactly one
// conversion error and stop the setup without logging any text.
TEST_F(CommPortTest, AnEmptyPortBoxEndsTheSetupWithTheConversionError) {
    struct Case {
        bool client;
        TEdit *TForm1::*box;
        Texts calls;
    };
    // Without client mode the setup stops after the DHCP write, before the port. With client mode
    // it makes six writes plus the mode before stopping at the client port.
    Texts beforeServerPort(DefaultSetup.begin(), DefaultSetup.begin() + 6);
    beforeServerPort.push_back("set 3 03");
    const std::vector<Case> cases{
        {false, &TForm1::Edit97, {"set 4 00"}},
        {true, &TForm1::Edit114, beforeServerPort},
    };
    for (const auto &c : cases) {
        Fresh();
        ShowPage(TForm1::TabCommunicationPort);
        form->CheckBox2->SetChecked(c.client);
        (form.get()->*c.box)->SetText("");
        // The count is taken before the setup, so the check can require exactly one new error from
        // this run.
        const size_t shown = errors.size();
        const Run run = SetupPara();
        EXPECT_EQ(run.calls, c.calls);
        EXPECT_TRUE(run.logged.empty());
        ASSERT_EQ(errors.size(), shown + 1);
        EXPECT_EQ(errors.back(), "'' is not a valid integer value");
    }
}

// Checking DHCP disables the IP and mask groups but not the gateway group. Unchecking it enables
// the mask label (entry 7) again.
TEST_F(CommPortTest, BoxesEnableTheirControls) {
    auto &f = *form;
    f.CheckBox3->SetChecked(true);
    const Texts tcp = TcpState();
    EXPECT_EQ(tcp[2], "(off)");
    EXPECT_EQ(tcp[3], "(off)192");
    EXPECT_EQ(tcp[11], "(off)0");
    EXPECT_EQ(tcp[12], "on") << "the gateway stays enabled";
    EXPECT_EQ(tcp[13], "192");
    f.CheckBox3->SetChecked(false);
    EXPECT_EQ(TcpState()[7], "on");

    f.CheckBox2->SetChecked(true);
    EXPECT_EQ(ClientState(), (Texts{"x", "on", "10000", "on", "192", "168", "1", "100"}));

    // CheckBox6 is enabled only while CheckBox5 and RadioButton7 are both checked. Disabling it
    // keeps its mark, and checking CheckBox5 again does not enable it while RadioButton8 is
    // checked.
    f.RadioButton7->SetChecked(true);
    EXPECT_TRUE(f.CheckBox6->isEnabled());
    f.CheckBox6->SetChecked(true);
    f.CheckBox5->SetChecked(false);
    EXPECT_FALSE(f.CheckBox6->isEnabled());
    EXPECT_TRUE(f.CheckBox6->Checked()) << "its mark stays";
    f.CheckBox5->SetChecked(true);
    f.RadioButton8->SetChecked(true);
    EXPECT_FALSE(f.CheckBox6->isEnabled());
}

// Unchecking "Client Mode", by a click or by a query of an even mode while it is checked,
// disables the client controls again; that query then reads neither the client port (30) nor
// the client address (26).
TEST_F(CommPortTest, ClientModeOffDisablesTheClientControlsAndSkipsTheirItems) {
    // This is the disabled client-group text also seen in StartsWithItsDefaults; after unchecking,
    // the port and address keep their default values.
    const Texts off{"-", "(off)", "(off)10000", "(off)", "(off)192", "(off)168", "(off)1", "(off)100"};
    auto &f = *form;
    f.CheckBox2->SetChecked(true);
    ASSERT_EQ(ClientState()[1], "on");
    f.CheckBox2->SetChecked(false);
    EXPECT_EQ(ClientState(), off);

    // Each even mode unchecks CheckBox2 even though the test checked it first, so the query makes
    // only the 17 non-client reads.
    for (const uint8_t mode : {0, 2}) {
        SCOPED_TRACE(int(mode));
        f.CheckBox2->SetChecked(true);
        auto answers = FactoryAnswers;
        answers[6] = {mode};
        Answers(answers);
        const Run run = QueryPara();
        EXPECT_EQ(run.calls.size(), FactoryAnswers.size());
        for (const std::string &call : run.calls) {
            EXPECT_NE(call.rfind("get 30 ", 0), 0u) << call;
            EXPECT_NE(call.rfind("get 26 ", 0), 0u) << call;
        }
        EXPECT_EQ(run.logged, (Texts{"Query Communication Parameter Successfully !"}));
        EXPECT_EQ(ClientState(), off);
    }
}

// Boxes clamp on change, up to 255 (or their own limit) and down to their default when empty. The
// -3 case shows Edit3 keeps a negative value as typed.
TEST_F(CommPortTest, TypedInputAndClamps) {
    auto &f = *form;
    struct Case {
        TEdit *edit;
        const char *text, *shown;
    };
    for (const Case &c : {Case{f.Edit3, "300", "255"}, Case{f.Edit3, "", "0"}, Case{f.Edit1, "", "8"},
                          Case{f.Edit1, "256", "255"}, Case{f.Edit2, "", "12"}, Case{f.Edit2, "999", "255"},
                          Case{f.Edit3, "-3", "-3"}, Case{f.Edit101, "", "255"}, Case{f.Edit113, "300", "255"}}) {
        // The text is set to "1" first, so each case is a real change from a known value and the
        // box's change handling runs.
        c.edit->SetText("1");
        c.edit->SetText(c.text);
        EXPECT_EQ(c.edit->Text().toStdString(), c.shown) << c.edit->objectName().toStdString() << " " << c.text;
    }
    // The box is cleared and focused before typing, so the result shows only the filtering of
    // typed keys.
    f.Edit115->SetText("");
    f.Edit115->SetFocus();
    Type(f.Edit115, "agb-f");
    EXPECT_EQ(f.Edit115->Text(), "ABF") << "hex digits in upper case, at most 3";
    f.Edit97->SetText("");
    Type(f.Edit97, "4x0012");
    EXPECT_EQ(f.Edit97->Text(), "40012") << "digits only, at most 5";
    EXPECT_TRUE(errors.empty());
}

}  // namespace
