// The I/O parameter tab: buzzer, relay automation, ID match check.
#include "Main.h"

#include <initializer_list>

namespace {

// Bits of the ID match byte.
constexpr uint8_t kIdMatch = 0x01;
// Mismatch is 0x02; the next two bits pick the check mode, and the high nibble holds the four box
// bits 0x10 to 0x80.
constexpr uint8_t kIdMismatch = 0x02;
constexpr uint8_t kContinue = 0x04;
constexpr uint8_t kOnce = 0x08;

// Sets each listed control's enabled state to on; every enabling click handler here goes through
// it.
void EnableWith(bool on, std::initializer_list<QWidget *> controls) {
    for (QWidget *w : controls) w->setEnabled(on);
}

// Only three shapes are written: 0, match alone, or mismatch with its mode and relays.
uint8_t IdMatchByte(const TForm1 &f) {
    // CheckBox56 assigns rather than ORs, so with both boxes checked the match bit is dropped.
    // Mismatch with CheckBox53, CheckBox61 and RadioButton14 gives 0x02 | 0x10 | 0x80 | 0x04 =
    // 0x96; with RadioButton15 instead it gives 0x9A.
    uint8_t value = 0;
    if (f.CheckBox55->Checked()) value = kIdMatch;
    if (f.CheckBox56->Checked()) {
        value = kIdMismatch;
        value |= CheckedBits({{f.CheckBox53, 0x10}, {f.CheckBox54, 0x20}, {f.CheckBox60, 0x40}, {f.CheckBox61, 0x80}});
        value |= f.RadioButton14->Checked() ? kContinue : kOnce;
    }
    return value;
}

}  // namespace

// The four boxes bound first are the relay auto-off boxes; each one also enables a delay edit.
void TForm1::BindIoPage() {
    CheckBox48->OnClick = Bind(&TForm1::CheckBox48Click);
    CheckBox50->OnClick = Bind(&TForm1::CheckBox50Click);
    CheckBox57->OnClick = Bind(&TForm1::CheckBox57Click);
    CheckBox59->OnClick = Bind(&TForm1::CheckBox59Click);
    CheckBox56->OnClick = Bind(&TForm1::CheckBox56Click);
    CheckBox55->OnClick = Bind(&TForm1::CheckBox55Click);
    // The four delay edits and the check-interval edit take digits only and are clamped to 255,
    // the byte EditByte writes.
    for (TEdit *octet : {Edit82, Edit83, Edit81, Edit84, Edit86}) {
        octet->OnKeyPress = Bind(&TForm1::Edit1KeyPress);
        octet->OnChange = Bind(&TForm1::Edit98Change);
    }
}

void TForm1::SetupIOParameter() {
    ParaRoutine r = Routine();
    // The buzzer alone never fails the tab.
    r.Write(ParaBuzzer, CheckBox39->Checked() ? 1 : 0, "Setup Buzzer Parameter Failed !", ParaFailure::LogOnly);
    // Auto-on bits run 0x01 to 0x08 from CheckBox49 to CheckBox58; the query shows them through
    // the same pairs.
    r.Write(ParaRelayAutoOn, CheckedBits({{CheckBox49, 0x01}, {CheckBox51, 0x02}, {CheckBox52, 0x04}, {CheckBox58, 0x08}}),
            "Setup Relay Auto On Parameter Failed ! ");
    // These auto-off boxes are also the ones whose clicks enable the delay edits, in the same bit
    // order.
    r.Write(ParaRelayAutoOff, CheckedBits({{CheckBox48, 0x01}, {CheckBox50, 0x02}, {CheckBox57, 0x04}, {CheckBox59, 0x08}}),
            "Setup Relay Auto Off Parameter Failed ! ");
    // The delays go whatever the state of the boxes that enable their edits.
    r.Write(ParaRelay1Delay, EditByte(Edit82), "Setup Relay 1 Delay Time Parameter Failed !");
    r.Write(ParaRelay2Delay, EditByte(Edit83), "Setup Relay 2 Delay Time Parameter Failed !");
    r.Write(ParaRelay3Delay, EditByte(Edit81), "Setup Relay 3 Delay Time Parameter Failed !");
    r.Write(ParaRelay4Delay, EditByte(Edit84), "Setup Relay 4 Delay Time Parameter Failed !");
    // IdMatchByte gives 0, 0x01, or 0x02 with its mode and box bits.
    r.Write(ParaIdMatch, IdMatchByte(*this), "Setup ID Match Parameter Failed !");
    // This is written even when Edit86 is disabled because the mismatch box is unchecked.
    r.Write(ParaIdMatchInterval, EditByte(Edit86), "Setup ID Match Check Time Parameter Failed !");
    r.Finish("Setup I/O Parameter Successfully !", "Setup I/O Parameter Failed !");
}

void TForm1::QueryIOParameter() {
    ParaRoutine r = Routine();
    // Only 1 checks the buzzer box; as in the setup, its failure is passed as LogOnly.
    r.Read(ParaBuzzer, [&](const ParaBytes &v) { ShowChecked(CheckBox39, v[0] == 1); },
           "Query Buzzer Parameter Failed !", ParaFailure::LogOnly);
    r.Read(ParaRelayAutoOn, [&](const ParaBytes &v) {
        ShowBits({{CheckBox49, 0x01}, {CheckBox51, 0x02}, {CheckBox52, 0x04}, {CheckBox58, 0x08}}, v[0]);
    }, "Query Relay Auoto On Parameter Failed ! ");
    r.Read(ParaRelayAutoOff, [&](const ParaBytes &v) {
        ShowBits({{CheckBox48, 0x01}, {CheckBox50, 0x02}, {CheckBox57, 0x04}, {CheckBox59, 0x08}}, v[0]);
    }, "Query Relay Auoto Off Parameter Failed ! ");
    // The delays fill Edit82, Edit83, Edit81 and Edit84 for relays 1 to 4, matching the setup's
    // writes.
    r.Read(ParaRelay1Delay, [&](const ParaBytes &v) { ShowNumber(Edit82, v[0]); }, "Query Relay 1 Delay Time Parameter Failed !");
    r.Read(ParaRelay2Delay, [&](const ParaBytes &v) { ShowNumber(Edit83, v[0]); }, "Query Relay 2 Delay Time Parameter Failed !");
    r.Read(ParaRelay3Delay, [&](const ParaBytes &v) { ShowNumber(Edit81, v[0]); }, "Query Relay 3 Delay Time Parameter Failed !");
    r.Read(ParaRelay4Delay, [&](const ParaBytes &v) { ShowNumber(Edit84, v[0]); }, "Query Relay 4 Delay Time Parameter Failed !");
    // The interval comes before the ID match byte here, unlike the setup.
    r.Read(ParaIdMatchInterval, [&](const ParaBytes &v) { ShowNumber(Edit86, v[0]); },
           "Query ID Match Check Time Parameter Failed !");
    r.Read(ParaIdMatch, [&](const ParaBytes &v) {
        const uint8_t value = v[0];
        // In this order, each change running its click rule: with both checks set the mismatch wins.
        ShowChecked(CheckBox55, (value & kIdMatch) != 0);
        ShowChecked(CheckBox56, (value & kIdMismatch) != 0);
        // The four box bits are shown even when the mismatch bit is clear.
        ShowBits({{CheckBox53, 0x10}, {CheckBox54, 0x20}, {CheckBox60, 0x40}, {CheckBox61, 0x80}}, value);
        // Bit 0x04 alone decides the mode, so a byte with neither mode bit shows Once.
        ShowChecked(RadioButton14, (value & kContinue) != 0);
        // "Once" is whatever "Continue" is not; its own bit is not read.
        ShowChecked(RadioButton15, !RadioButton14->Checked());
    }, "Query ID Match Parameter Failed !");
    r.Finish("Query I/O Parameter Successfully !", "Query I/O Parameter Failed !");
}

// Each auto-off box enables one delay edit and its two labels: CheckBox48 enables Edit82, the
// relay 1 delay.
void TForm1::CheckBox48Click(TObject *) { EnableWith(CheckBox48->Checked(), {Label123, Edit82, Label125}); }
void TForm1::CheckBox50Click(TObject *) { EnableWith(CheckBox50->Checked(), {Label124, Edit83, Label126}); }
void TForm1::CheckBox57Click(TObject *) { EnableWith(CheckBox57->Checked(), {Label121, Edit81, Label122}); }
void TForm1::CheckBox59Click(TObject *) { EnableWith(CheckBox59->Checked(), {Label127, Edit84, Label128}); }

// Checking mismatch clears the match box. Its state also enables the check interval, box bits and
// mode buttons, which IdMatchByte reads only while this box is checked.
void TForm1::CheckBox56Click(TObject *) {
    if (CheckBox56->Checked()) ShowChecked(CheckBox55, false);
    EnableWith(CheckBox56->Checked(), {Label130, Edit86, Label131, CheckBox53, CheckBox54, CheckBox60, CheckBox61,
                                       RadioButton14, RadioButton15});
}

void TForm1::CheckBox55Click(TObject *) {
    // Unchecking never checks the other box.
    if (!CheckBox55->Checked()) return;
    // Past the return the match box is checked, so this always unchecks CheckBox56.
    ShowChecked(CheckBox56, !CheckBox55->Checked());
    // Runs the mismatch handler on the now unchecked box, which disables the interval, box-bit and
    // mode controls.
    CheckBox56Click(CheckBox56);
}
