// The "Frame Format" tab: how the reader reports tags on its own outputs.
#include "Main.h"

#include "HexText.h"

#include <algorithm>

namespace {

// Each code has 4 bytes in the reader's memory; the next parameter follows right after.
constexpr size_t CodeBytes = 4;

// The bytes typed, cut to the code's field.
ParaBytes CodeBytesOf(const TEdit *edit) {
    // Text of L characters gives L div 2 bytes, so an unpaired last character is dropped before
    // the cut.
    ParaBytes code = HexTextToBytes(edit->Text());
    // The resize only shortens: "0102030405" gives five bytes and keeps 01 02 03 04, while "01"
    // stays one byte.
    code.resize(std::min(code.size(), CodeBytes));
    return code;
}

// A code read back ends before its first 0xFF.
QString CodeText(const ParaBytes &read) {
    // With no 0xFF the whole value is shown; bytes 12 34 FF FF show as "1234", and a leading 0xFF
    // leaves the box empty.
    const auto end = std::find(read.begin(), read.end(), uint8_t{0xFF});
    return BytesToHexText(std::span(read.data(), static_cast<size_t>(end - read.begin())));
}

}  // namespace

// Both mode buttons share one handler, which reads RadioButton2 alone, so a click on either sets
// the interval controls from the timing choice.
void TForm1::BindFrameFormatPage() {
    RadioButton1->OnClick = Bind(&TForm1::RadioButton2Click);
    RadioButton2->OnClick = Bind(&TForm1::RadioButton2Click);
    CheckBox44->OnClick = Bind(&TForm1::CheckBox44Click);
    CheckBox46->OnClick = Bind(&TForm1::CheckBox46Click);
    CheckBox47->OnClick = Bind(&TForm1::CheckBox47Click);
    Edit78->OnKeyPress = Bind(&TForm1::Edit1KeyPress);
    Edit78->OnChange = Bind(&TForm1::Edit78Change);
    Edit79->OnKeyPress = Bind(&TForm1::Edit6KeyPress);
    Edit80->OnKeyPress = Bind(&TForm1::Edit6KeyPress);
}

void TForm1::SetupOutputFrameFormatParameter() {
    // The port bits do not follow the box numbering, and the query repeats these pairs, so a
    // change here has to be made there too.
    const BoxBits ports{{CheckBox4, 0x04},  {CheckBox31, 0x01}, {CheckBox32, 0x02}, {CheckBox33, 0x10},
                        {CheckBox34, 0x08}, {CheckBox41, 0x20}, {CheckBox42, 0x80}, {CheckBox43, 0x40}};
    // CheckBox44, CheckBox46 and CheckBox47 also enable the preamble code, the start/length combos
    // and the end code through their click handlers.
    const BoxBits parts{{CheckBox44, 0x80}, {CheckBox45, 0x40}, {CheckBox46, 0x20}, {CheckBox47, 0x10}};
    ParaRoutine r = Routine();
    // Every step runs whatever the boxes show, disabled or not.
    r.Write(ParaOutputMode, RadioButton2->Checked() ? 1 : 0, "Setup Output Mode Parameter Failed !");
    // Edit78 is clamped to 65535 as it changes, the largest value of the 16-bit word written here.
    r.Write(ParaOutputInterval, EditWord(Edit78), "Setup Output Interval Parameter Failed !");
    r.Write(ParaOutputPort, CheckedBits(ports), "Setup Communication Port Parameter Failed !");
    r.Write(ParaOutputFormat, RadioButton10->Checked() ? 1 : 0, "Setup Output Format Parameter Failed !");
    r.Write(ParaOutputFrameFlag, CheckedBits(parts), "Setup Output Frame Flag Parameter Failed !");
    // ComboBox10's index fills the high nibble and ComboBox8's index plus one the low: indexes 2
    // and 3 give 2 * 16 + 3 + 1 = 36, 0x24.
    r.Write(ParaOutputStartLength, static_cast<uint8_t>(ComboBox10->ItemIndex() * 16 + ComboBox8->ItemIndex() + 1),
            "Setup Output Start Byte Parameter Failed !");
    // An empty code box writes nothing; a code writes only the bytes typed.
    if (const ParaBytes code = CodeBytesOf(Edit79); !code.empty())
        r.Write(ParaPreambleCode, code, "Setup Preamble Code Parameter Failed !");
    // Same rule as the preamble: at most CodeBytes bytes, and nothing written for an empty box.
    if (const ParaBytes code = CodeBytesOf(Edit80); !code.empty())
        r.Write(ParaEndCode, code, "Setup End Code Parameter Failed !");
    r.Finish("Setup Output Frame Format Parameter Successfully !", "Setup Output Frame Format Parameter Failed !");
}

void TForm1::QueryOutputFrameFormatParameter() {
    ParaRoutine r = Routine();
    r.Read(ParaOutputMode, [&](const ParaBytes &v) {
        // Only bit 0 of the mode byte counts. RadioButton1 is shown as its opposite, and the
        // explicit click call sets the interval controls' enabled state from it.
        ShowChecked(RadioButton2, (v[0] & 1) != 0);
        ShowChecked(RadioButton1, !RadioButton2->Checked());
        RadioButton2Click(RadioButton2);
    }, "Query Output Mode Parameter Failed !");
    r.Read(ParaOutputInterval, [&](const ParaBytes &v) { ShowNumber(Edit78, Word16Value(v)); },
           "Query Output Interval Parameter Failed !");
    r.Read(ParaOutputPort, [&](const ParaBytes &v) {
        ShowBits({{CheckBox4, 0x04}, {CheckBox31, 0x01}, {CheckBox32, 0x02}, {CheckBox33, 0x10},
                  {CheckBox34, 0x08}, {CheckBox41, 0x20}, {CheckBox42, 0x80}, {CheckBox43, 0x40}}, v[0]);
    }, "Query Communication Port Parameter Failed !");
    r.Read(ParaOutputFormat, [&](const ParaBytes &v) {
        // Only a value of 1 picks RadioButton10; 0 or any other value picks RadioButton6.
        ShowChecked(RadioButton10, v[0] == 1);
        ShowChecked(RadioButton6, !RadioButton10->Checked());
    }, "Query Output Format Parameter Failed ! ");
    r.Read(ParaOutputFrameFlag, [&](const ParaBytes &v) {
        ShowBits({{CheckBox44, 0x80}, {CheckBox45, 0x40}, {CheckBox46, 0x20}, {CheckBox47, 0x10}}, v[0]);
    }, "Query Output Frame Flag Parameter Failed ! ");
    r.Read(ParaOutputStartLength, [&](const ParaBytes &v) {
        // Reverses the setup's packing: 36 shows index 36 / 16 = 2 in ComboBox10 and 36 % 16 - 1 =
        // 3 in ComboBox8.
        ShowIndex(ComboBox10, v[0] / 16);
        ShowIndex(ComboBox8, v[0] % 16 - 1);
    }, "Query Output Start Byte Parameter Failed ! ");
    r.Read(ParaPreambleCode, [&](const ParaBytes &v) { Edit79->SetText(CodeText(v)); },
           "Query Preamble Code Parameter Failed ! ");
    r.Read(ParaEndCode, [&](const ParaBytes &v) { Edit80->SetText(CodeText(v)); }, "Query End Code Parameter Failed !");
    r.Finish("Query Output Frame Format Parameter Successfully ! ", "Query Output Frame Format Parameter Failed !");
}

// Timing mode is RadioButton2; only then are the interval edit and its two labels usable.
void TForm1::RadioButton2Click(TObject *) {
    const bool timing = RadioButton2->Checked();
    Label14->SetEnabled(timing);
    Edit78->SetEnabled(timing);
    Label110->SetEnabled(timing);
}

// The preamble code edit and its label follow CheckBox44, the 0x80 frame flag bit.
void TForm1::CheckBox44Click(TObject *) {
    Label111->SetEnabled(CheckBox44->Checked());
    Edit79->SetEnabled(CheckBox44->Checked());
}

// The end code edit and its label follow CheckBox47, the 0x10 frame flag bit.
void TForm1::CheckBox47Click(TObject *) {
    Label112->SetEnabled(CheckBox47->Checked());
    Edit80->SetEnabled(CheckBox47->Checked());
}

// The start/length combos and their labels follow CheckBox46, the 0x20 frame flag bit.
void TForm1::CheckBox46Click(TObject *) {
    const bool tagId = CheckBox46->Checked();
    for (QWidget *control : std::initializer_list<QWidget *>{Label113, ComboBox8, Label120, ComboBox10})
        control->setEnabled(tagId);
}

// A limit of 65535 keeps the interval within the 16-bit word the setup writes.
void TForm1::Edit78Change(TObject *Sender) { ClampNumberEdit(Sender, 65535, QStringLiteral("65535"), QStringLiteral("65535")); }
