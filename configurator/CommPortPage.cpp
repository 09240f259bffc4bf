// The "Communication Port" tab: TCP/IP, RS-485 and Wiegand settings.
#include "Main.h"

#include "HexText.h"

namespace {

// Four octet boxes, each converted when its item is written.
ParaBytes Octets(std::initializer_list<const TEdit *> boxes) {
    // Converts each box with EditByte and keeps them in the order given, so the order of the list
    // is the order of the bytes in the item.
    ParaBytes bytes;
    for (const TEdit *box : boxes) bytes.push_back(EditByte(box));
    return bytes;
}

// Shows bytes 0, 1, 2… in the boxes in the order given. Setup and query name the client address
// boxes in the same order (Edit112, Edit111, Edit110, Edit113), so a value written and then
// queried comes back to the same boxes.
void ShowOctets(std::initializer_list<TEdit *> boxes, const ParaBytes &bytes) {
    size_t i = 0;
    for (TEdit *box : boxes) ShowNumber(box, bytes.at(i++));
}

}  // namespace

// RadioButton7 and RadioButton8 share CheckBox5Click with CheckBox5, so CheckBox6 is enabled or
// disabled again whenever the ID-buffered box or the transfer mode changes. Octet boxes get both
// the key filter and Edit98Change, while MAC boxes get the separate Edit6KeyPress filter.
void TForm1::BindCommPortPage() {
    CheckBox3->OnClick = Bind(&TForm1::CheckBox3Click);
    CheckBox2->OnClick = Bind(&TForm1::CheckBox2Click);
    CheckBox5->OnClick = Bind(&TForm1::CheckBox5Click);
    RadioButton7->OnClick = Bind(&TForm1::CheckBox5Click);
    RadioButton8->OnClick = Bind(&TForm1::CheckBox5Click);
    for (TEdit *number : {Edit97, Edit114, Edit1, Edit2, Edit3}) number->OnKeyPress = Bind(&TForm1::Edit1KeyPress);
    for (TEdit *octet : {Edit98, Edit99, Edit100, Edit101, Edit102, Edit103, Edit104, Edit105, Edit106, Edit107, Edit108,
                         Edit109, Edit110, Edit111, Edit112, Edit113}) {
        octet->OnKeyPress = Bind(&TForm1::Edit1KeyPress);
        octet->OnChange = Bind(&TForm1::Edit98Change);
    }
    for (TEdit *mac : {Edit115, Edit116, Edit117, Edit118, Edit119, Edit120})
        mac->OnKeyPress = Bind(&TForm1::Edit6KeyPress);
    Edit3->OnChange = Bind(&TForm1::Edit3Change);
    Edit1->OnChange = Bind(&TForm1::Edit1Change);
    Edit2->OnChange = Bind(&TForm1::Edit2Change);
}

// Sends each item through one ParaRoutine in a fixed order, each Write with its own failure text.
// Finish then picks the closing success or failure message.
void TForm1::SetupCommunicationParameter() {
    ParaRoutine r = Routine();
    r.Write(ParaDhcp, CheckBox3->Checked() ? 1 : 0, "Setup DHCP Parameter Failed !");
    r.Write(ParaPortNumber, EditWord(Edit97), "Setup Port Number Parameter Failed !");
    ParaBytes mac;
    // One byte per MAC box through HexToByte, so an empty box writes 0.
    for (const TEdit *box : {Edit115, Edit116, Edit117, Edit118, Edit119, Edit120}) mac.push_back(HexToByte(box->Text()));
    r.Write(ParaMacAddress, mac, "Setup MAC Address Parameter Failed !");
    // The address and mask are written while DHCP is on too.
    r.Write(ParaIpAddress, Octets({Edit98, Edit99, Edit100, Edit101}), "Setup IP Address Parameter Failed !");
    r.Write(ParaSubnetMask, Octets({Edit102, Edit103, Edit104, Edit105}), "Setup Subnet Mask Parameter Failed !");
    r.Write(ParaGateway, Octets({Edit106, Edit107, Edit108, Edit109}), "Setup Default Gateway Parameter Failed !");
    // The query tests bit 0 of this item: 3 has it set and reads back as checked, while 2 does
    // not.
    r.Write(ParaClientMode, CheckBox2->Checked() ? 3 : 2, "Setup Client Mode Parameter Failed !");
    // The client port and address are written only while client mode is checked; otherwise the
    // reader's stored values are left alone.
    if (CheckBox2->Checked()) {
        r.Write(ParaClientPortNumber, EditWord(Edit114), "Setup Client Port Number Parameter Failed !");
        r.Write(ParaClientIpAddress, Octets({Edit112, Edit111, Edit110, Edit113}), "Setup IP Address Parameter Failed !");
    }
    // The one Wiegand protocol list feeds both protocol items.
    r.Write(ParaRs485Protocol, IndexByte(ComboBox11, 1), "Setup RS-485 Parameter Failed !");
    // No offset here: the query shows the stored value as the list index directly.
    r.Write(ParaRs485BaudRate, IndexByte(ComboBox12), "Setup RS-485 Baud Rate Parameter Failed !");
    r.Write(ParaReaderNumber, EditByte(Edit3), "Setup Reader Number Parameter Failed !");
    r.Write(ParaIdBuffered, CheckBox5->Checked() ? 1 : 0, "Setup ID Buffered Parameter Failed !");
    // Starts from the last queried mode, so a mode that neither radio stands for is written back
    // unchanged. For example, a queried 2 checks neither radio and is written as 2 again.
    uint8_t transfer = readTransferMode_;
    if (RadioButton8->Checked()) transfer = 0;
    if (RadioButton7->Checked()) transfer = 1;
    r.Write(ParaRs485TransferMode, transfer, "Setup RS-485 Tranfer Mode Parameter Failed !");
    // A disabled "Ack Tranfer" counts as off, checked or not.
    const bool ack = CheckBox5->Checked() && RadioButton7->Checked() && CheckBox6->Checked();
    r.Write(ParaAckTransfer, ack ? 1 : 0, "Setup Ack Transfer Parameter Failed !");
    r.Write(ParaWiegandProtocol, IndexByte(ComboBox11, 1), "Setup Wiegand Protocol Parameter Failed !");
    r.Write(ParaWiegandInterval, IndexByte(ComboBox9, 1), "Setup Wiegand Interval Parameter Failed !");
    r.Write(ParaWiegandPulseWidth, EditByte(Edit1), "Setup Wiegand Pulse Width Parameter Failed !");
    r.Write(ParaWiegandPulsePeriod, EditByte(Edit2), "Setup Wiegand Pulse Period Parameter Failed !");
    r.Finish("Setup Communication Parameter Successfully !", "Setup Communication Parameter Failed !");
}

// Reads each item into its controls, in the same order that Setup writes them, and reports through
// Finish.
void TForm1::QueryCommunicationParameter() {
    ParaRoutine r = Routine();
    r.Read(ParaDhcp, [&](const ParaBytes &v) { ShowChecked(CheckBox3, v[0] == 1); }, "Query DHCP Parameter Failed !");
    r.Read(ParaPortNumber, [&](const ParaBytes &v) { ShowNumber(Edit97, Word16Value(v)); },
           "Query Port Number Parameter Failed !");
    // Byte i of the reply goes to the i-th MAC box as one hex pair.
    r.Read(ParaMacAddress, [&](const ParaBytes &v) {
        size_t i = 0;
        for (TEdit *box : {Edit115, Edit116, Edit117, Edit118, Edit119, Edit120})
            box->SetText(BytesToHexText(std::span(v).subspan(i++, 1)));
    }, "Query MAC Address Parameter Failed !");
    r.Read(ParaIpAddress, [&](const ParaBytes &v) { ShowOctets({Edit98, Edit99, Edit100, Edit101}, v); },
           "Query IP Address Parameter Failed !");
    r.Read(ParaSubnetMask, [&](const ParaBytes &v) { ShowOctets({Edit102, Edit103, Edit104, Edit105}, v); },
           "Query Subnet Mask Parameter Failed !");
    r.Read(ParaGateway, [&](const ParaBytes &v) { ShowOctets({Edit106, Edit107, Edit108, Edit109}, v); },
           "Query Default Gateway Parameter Failed !");
    r.Read(ParaClientMode, [&](const ParaBytes &v) { ShowChecked(CheckBox2, (v[0] & 1) != 0); },
           "Query Client Mode Parameter Failed !");
    // Whether the client items are asked for depends on CheckBox2 as it stands at this point.
    if (CheckBox2->Checked()) {
        // The texts of the reader's own port and address, on purpose.
        r.Read(ParaClientPortNumber, [&](const ParaBytes &v) { ShowNumber(Edit114, Word16Value(v)); },
               "Query Port Number Parameter Failed !");
        r.Read(ParaClientIpAddress, [&](const ParaBytes &v) { ShowOctets({Edit112, Edit111, Edit110, Edit113}, v); },
               "Query IP Address Parameter Failed !");
    }
    r.Read(ParaRs485Protocol, [&](const ParaBytes &v) { ShowIndex(ComboBox11, v[0] - 1); },
           "Query RS-485 Protocol Parameter Failed !");
    r.Read(ParaRs485BaudRate, [&](const ParaBytes &v) { ShowIndex(ComboBox12, v[0]); },
           "Query RS-485 Baud Rate Parameter Failed !");
    r.Read(ParaReaderNumber, [&](const ParaBytes &v) { ShowNumber(Edit3, v[0]); },
           "Query Reader Number Parameter Failed !");
    // CheckBox5Click is called by hand so that CheckBox6's enabling follows the value just shown.
    r.Read(ParaIdBuffered, [&](const ParaBytes &v) {
        ShowChecked(CheckBox5, v[0] == 1);
        CheckBox5Click(CheckBox5);
    }, "Query ID Buffered Parameter Failed !");
    // The raw mode is kept for Setup, which writes it back when neither radio is checked.
    r.Read(ParaRs485TransferMode, [&](const ParaBytes &v) {
        readTransferMode_ = v[0];
        ShowChecked(RadioButton8, v[0] == 0);
        ShowChecked(RadioButton7, v[0] == 1);
        CheckBox5Click(CheckBox5);
    }, "Query RS-485 Transfer Mode Parameter Failed !");
    r.Read(ParaAckTransfer, [&](const ParaBytes &v) { ShowChecked(CheckBox6, v[0] == 1); },
           "Query Ack Transfer Parameter Failed !");
    // ComboBox11 also shows the RS-485 protocol item, the same list that Setup writes to both
    // items.
    r.Read(ParaWiegandProtocol, [&](const ParaBytes &v) { ShowIndex(ComboBox11, v[0] - 1); },
           "Query Wiegand Protocol Parameter Failed !");
    r.Read(ParaWiegandInterval, [&](const ParaBytes &v) { ShowIndex(ComboBox9, v[0] - 1); },
           "Query Wiegand Interval Parameter Failed !");
    r.Read(ParaWiegandPulseWidth, [&](const ParaBytes &v) { ShowNumber(Edit1, v[0]); },
           "Query Wiegand Pulse Width Parameter Failed !");
    r.Read(ParaWiegandPulsePeriod, [&](const ParaBytes &v) { ShowNumber(Edit2, v[0]); },
           "Query Wiegand Pulse Period Parameter Failed !");
    r.Finish("Query Communication Parameter Successfully !", "Query Communication Parameter Failed !");
}

// Examples: "" gives 0; "A" is padded to "0A" and gives 10; "1F3" is cut to "1F" and gives 31.
uint8_t TForm1::HexToByte(const QString &text) const {
    // A short box is read as far as it goes, never past its text.
    if (text.isEmpty()) return 0;
    if (text.size() == 1) return HexTextToBytes(QStringLiteral("0") + text[0]).front();
    return HexTextToBytes(text.left(2)).front();
}

void TForm1::CheckBox3Click(TObject *) {
    // The gateway is needed with DHCP too: only the address and mask follow the box.
    const bool fixed = !CheckBox3->Checked();
    for (QWidget *control : std::initializer_list<QWidget *>{Label33, Edit98, Edit99, Edit100, Edit101, Label49, Edit102,
                                                             Edit103, Edit104, Edit105})
        control->setEnabled(fixed);
}

void TForm1::CheckBox2Click(TObject *) {
    // The client port and address controls are enabled only while client mode is checked, matching
    // when Setup writes them.
    const bool client = CheckBox2->Checked();
    for (QWidget *control :
         std::initializer_list<QWidget *>{Label118, Label117, Edit114, Edit112, Edit111, Edit110, Edit113})
        control->setEnabled(client);
}

// CheckBox6 is enabled only when ID buffering is on and RadioButton7 is checked, the same test
// Setup applies before writing Ack transfer as 1.
void TForm1::CheckBox5Click(TObject *) { CheckBox6->SetEnabled(CheckBox5->Checked() && RadioButton7->Checked()); }

void TForm1::Edit3Change(TObject *Sender) { ClampNumberEdit(Sender, 255, QStringLiteral("255"), QStringLiteral("0")); }
void TForm1::Edit1Change(TObject *Sender) { ClampNumberEdit(Sender, 255, QStringLiteral("255"), QStringLiteral("8")); }
void TForm1::Edit2Change(TObject *Sender) { ClampNumberEdit(Sender, 255, QStringLiteral("255"), QStringLiteral("12")); }
