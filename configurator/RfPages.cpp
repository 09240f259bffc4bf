// The "RF Parameter" tab: the Antenna Power and Supported Protocol pages.
#include "Main.h"

#include <array>
#include <initializer_list>

namespace {

// A channel's power code is its list's item index plus 2 (2 to 15 for "20 " to "30 ").
constexpr int kPowerCodeOffset = 2;
// The TID length is the length list's item index plus 4.
constexpr int kTidLengthOffset = 4;

// Ties one channel's enable box, power list, memory entry and log texts together. The entry refers
// to the table's inline constants, which outlive every call.
struct ChannelItem {
    TCheckBox *box;
    TComboBox *power;
    const ParaEntry &entry;
    const char *setupFailText;
    const char *queryFailText;
};

// Rebuilt from the form's controls on each call, channels 1 to 4 in order, so setup and query run
// their channel items in the same order.
std::array<ChannelItem, 4> Channels(TForm1 &f) {
    return {{
        {f.CheckBox8, f.ComboBox18, ParaChannel1Power, "Setup Channel 1 Power Parameter Failed !",
         "Query Channel 1 Power Parameter Failed !"},
        {f.CheckBox13, f.ComboBox19, ParaChannel2Power, "Setup Channel 2 Power Parameter Failed !",
         "Query Channel 2 Power Parameter Failed !"},
        {f.CheckBox14, f.ComboBox20, ParaChannel3Power, "Setup Channel 3 Power Parameter Failed !",
         "Query Channel 3 Power Parameter Failed !"},
        {f.CheckBox15, f.ComboBox21, ParaChannel4Power, "Setup Channel 4 Power Parameter Failed !",
         "Query Channel 4 Power Parameter Failed !"},
    }};
}

// Dependent controls follow the box; their own state (a check mark) is left alone.
void EnableWith(const TCheckBox *box, std::initializer_list<QWidget *> dependents) {
    // Only the enabled state changes; a dependent check box keeps its mark, which the antenna
    // check setup relies on.
    for (QWidget *w : dependents) w->setEnabled(box->Checked());
}

}  // namespace

// The antenna check boxes and the protocol boxes other than CheckBox40 get no handler here; they
// are plain bits.
void TForm1::BindRfPages() {
    CheckBox8->OnClick = Bind(&TForm1::CheckBox8Click);
    CheckBox13->OnClick = Bind(&TForm1::CheckBox13Click);
    CheckBox14->OnClick = Bind(&TForm1::CheckBox14Click);
    CheckBox15->OnClick = Bind(&TForm1::CheckBox15Click);
    CheckBox9->OnClick = Bind(&TForm1::CheckBox9Click);
    CheckBox10->OnClick = Bind(&TForm1::CheckBox10Click);
    CheckBox11->OnClick = Bind(&TForm1::CheckBox11Click);
    CheckBox12->OnClick = Bind(&TForm1::CheckBox12Click);
    CheckBox40->OnClick = Bind(&TForm1::CheckBox40Click);
}

void TForm1::SetupPowerAndAntennaParameter() {
    ParaRoutine r = Routine();
    for (const ChannelItem &c : Channels(*this))
        if (c.box->Checked()) r.Write(c.entry, IndexByte(c.power, kPowerCodeOffset), c.setupFailText);
    // Antennas 1 to 4 fill bits 0 to 3; for example, antennas 1 and 3 checked give 0x05.
    r.Write(ParaWorkAntenna, CheckedBits({{CheckBox9, 0x01}, {CheckBox10, 0x02}, {CheckBox11, 0x04}, {CheckBox12, 0x08}}),
            "Setup Work Antenna Parameter Failed !");
    // A check box counts while disabled: clearing its antenna keeps its mark.
    r.Write(ParaAntennaCheck, CheckedBits({{CheckBox26, 0x01}, {CheckBox27, 0x02}, {CheckBox28, 0x04}, {CheckBox29, 0x08}}),
            "Setup Antenna Check Parameter Failed !");
    r.Finish("Setup Power And Antenna Parameter Successfully !", "Setup Power And Antenna Parameter Failed !");
}

void TForm1::QueryPowerAndAntennaParameter() {
    ParaRoutine r = Routine();
    // All four channels are read whatever their boxes say. Code 15 shows index 13, and a code
    // below 2 chooses none. The show step runs inside Read while c is still the loop's item.
    for (const ChannelItem &c : Channels(*this))
        r.Read(c.entry, [&](const ParaBytes &v) { ShowIndex(c.power, v[0] - kPowerCodeOffset); }, c.queryFailText);
    r.Read(ParaWorkAntenna, [&](const ParaBytes &v) {
        // A box whose state changes runs its click rule, so each antenna's check box is enabled to
        // match the bits read.
        ShowBits({{CheckBox9, 0x01}, {CheckBox10, 0x02}, {CheckBox11, 0x04}, {CheckBox12, 0x08}}, v[0]);
    }, "Query Work Antenna Parameter Failed !");
    r.Read(ParaAntennaCheck, [&](const ParaBytes &v) {
        ShowBits({{CheckBox26, 0x01}, {CheckBox27, 0x02}, {CheckBox28, 0x04}, {CheckBox29, 0x08}}, v[0]);
    }, "Query Antenna Check Parameter Failed !");
    r.Finish("Query Power and Antenna Parameter Successfully !", "Query Power and Antenna Parameter Failed !");
}

void TForm1::SetupSupportedProtocolParameter() {
    ParaRoutine r = Routine();
    // No box holds 0x08 or 0x80, so those bits are always written as 0. Without item texts, a
    // failure logs only the overall Failed line.
    r.Write(ParaProtocol, CheckedBits({{CheckBox23, 0x01}, {CheckBox24, 0x02}, {CheckBox25, 0x04},
                                       {CheckBox35, 0x10}, {CheckBox36, 0x20}, {CheckBox40, 0x40}}));
    // Written whether "Gen 2  TID" is checked or not.
    r.Write(ParaTidLength, IndexByte(ComboBox27, kTidLengthOffset));
    r.Finish("Setup Supported Protocol Parameter Successfully !", "Setup Supported Protocol Parameter Failed !");
}

void TForm1::QuerySupportedProtocolParameter() {
    ParaRoutine r = Routine();
    // Setting CheckBox40 here runs its rule, so the TID length list is enabled to match before its
    // value is read.
    r.Read(ParaProtocol, [&](const ParaBytes &v) {
        ShowBits({{CheckBox23, 0x01}, {CheckBox24, 0x02}, {CheckBox25, 0x04},
                  {CheckBox35, 0x10}, {CheckBox36, 0x20}, {CheckBox40, 0x40}}, v[0]);
    });
    // A stored 4 shows the first item; a value below 4 chooses none.
    r.Read(ParaTidLength, [&](const ParaBytes &v) { ShowIndex(ComboBox27, v[0] - kTidLengthOffset); });
    r.Finish("Query Supported Protocol Parameter Successfully !", "Query Supported Protocol Parameter Failed !");
}

void TForm1::CheckBox8Click(TObject *) { EnableWith(CheckBox8, {ComboBox18}); }
void TForm1::CheckBox13Click(TObject *) { EnableWith(CheckBox13, {ComboBox19}); }
void TForm1::CheckBox14Click(TObject *) { EnableWith(CheckBox14, {ComboBox20}); }
void TForm1::CheckBox15Click(TObject *) { EnableWith(CheckBox15, {ComboBox21}); }
void TForm1::CheckBox9Click(TObject *) { EnableWith(CheckBox9, {CheckBox26}); }
void TForm1::CheckBox10Click(TObject *) { EnableWith(CheckBox10, {CheckBox27}); }
void TForm1::CheckBox11Click(TObject *) { EnableWith(CheckBox11, {CheckBox28}); }
void TForm1::CheckBox12Click(TObject *) { EnableWith(CheckBox12, {CheckBox29}); }
// The label and the length list follow the Gen 2 TID box together.
void TForm1::CheckBox40Click(TObject *) { EnableWith(CheckBox40, {Label103, ComboBox27}); }
