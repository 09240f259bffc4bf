// The "Reader" tab: the Work Mode and Other Function pages.
#include "Main.h"

#include "HexText.h"

#include <algorithm>

namespace {

// Matches the six bytes of ParaIdfValue; a longer typed value is cut to its first six bytes before
// it is written.
constexpr size_t IdfValueBytes = 6;

}  // namespace

// The three mode buttons share one handler, which tells them apart by Tag. The four number edits
// share the digits-and-backspace key rule, and each has its own change rule.
void TForm1::BindReaderPages() {
    for (TRadioButton *mode : {RadioButton3, RadioButton4, RadioButton5})
        mode->OnClick = Bind(&TForm1::RadioButton3Click);
    CheckBox7->OnClick = Bind(&TForm1::CheckBox7Click);
    CheckBox30->OnClick = Bind(&TForm1::CheckBox30Click);
    CheckBox65->OnClick = Bind(&TForm1::CheckBox65Click);
    CheckBox66->OnClick = Bind(&TForm1::CheckBox66Click);
    for (TEdit *number : {Edit7, Edit70, Edit4, Edit72}) number->OnKeyPress = Bind(&TForm1::Edit1KeyPress);
    Edit7->OnChange = Bind(&TForm1::Edit7Change);
    Edit4->OnChange = Bind(&TForm1::Edit4Change);
    Edit70->OnChange = Bind(&TForm1::Edit70Change);
    Edit72->OnChange = Bind(&TForm1::Edit72Change);
    Edit6->OnKeyPress = Bind(&TForm1::Edit6KeyPress);
}

// Only the items of the inner page on show are written. Any index other than PageWorkMode takes
// the Other Function branch. Finish then logs one overall line for that page.
void TForm1::SetupReaderParameter() {
    ParaRoutine r = Routine();
    if (PageControl2->ActivePageIndex() == PageWorkMode) SetupWorkMode(r);
    else SetupOtherFunction(r);
    r.Finish("Setup Reader Parameter Successfully !", "Setup Reader Parameter Failed !");
}

void TForm1::QueryReaderParameter() {
    ParaRoutine r = Routine();
    if (PageControl2->ActivePageIndex() == PageWorkMode) QueryWorkMode(r);
    else QueryOtherFunction(r);
    r.Finish("Query Reader Parameter Successfully !", "Query Reader Parameter Failed !");
}

void TForm1::SetupWorkMode(ParaRoutine &r) {
    // Starting from readWorkMode_ means that when no button is checked (after a read outside 1 to
    // 3), the mode last read is written back unchanged. For example, a read of 7 unchecks all
    // three buttons, and the setup then writes 7.
    uint8_t mode = readWorkMode_;
    if (RadioButton3->Checked()) mode = 1;
    else if (RadioButton4->Checked()) mode = 2;
    else if (RadioButton5->Checked()) mode = 3;
    r.Write(ParaWorkMode, mode, "Setup Work Mode Parameter Failed !");
    // A non-numeric Edit7 raises EConvertError here. The mode item has already been written, and
    // the later items and the overall line never run.
    r.Write(ParaTimerInterval, EditByte(Edit7), "Setup Timer Interval Parameter Failed !");
    r.Write(ParaPreCompare, CheckBox7->Checked() ? 1 : 0, "Setup Pre-Compare Parameter Failed !");
    r.Write(ParaFlushTimeEnable, CheckBox30->Checked() ? 1 : 0, "Setup Pre-Compare Enable Parameter Failed !");
    // The enable byte is always written; the flush time itself is written only while the enable is
    // checked.
    if (CheckBox30->Checked()) r.Write(ParaFlushTime, EditWord(Edit70), "Setup Flush Time Parameter Failed !");
    // The triggers are written in every mode, as their lists show, enabled or not.
    uint8_t triggers = 0;
    // Bit k is set when list k shows its first item. For example, ComboBox4 and ComboBox6 on item
    // 0 and the others on item 1 give 0x05. A list with no choice counts as a clear bit.
    const TComboBox *lists[] = {ComboBox4, ComboBox5, ComboBox6, ComboBox15};
    for (int k = 0; k < 4; ++k)
        if (lists[k]->ItemIndex() == 0) triggers |= uint8_t(1u << k);
    r.Write(ParaTrigger, triggers, "Setup Trigger Parameter Failed !");
    r.Write(ParaTriggerDelay, EditByte(Edit4), "Setup Trigger Auto Delay Off Time Parameter Failed !");
}

void TForm1::SetupOtherFunction(ParaRoutine &r) {
    const bool idf = CheckBox65->Checked();
    // The feature enable is written first; the length and value items follow only when it is on.
    r.Write(ParaIdfEnable, idf ? 1 : 0, "Setup ID Feature Match Function Failedly !");
    if (idf) {
        // The length is the list index plus 1, so the first item gives 1 and no choice gives 0.
        r.Write(ParaIdfLength, IndexByte(ComboBox26, 1), "Setup IDF Match Length Failedly !");
        // Only the bytes typed are written, never more than the value holds.
        ParaBytes value = HexTextToBytes(Edit6->Text());
        value.resize(std::min(value.size(), IdfValueBytes));
        // When no bytes result from the text, the value item is skipped and logs nothing.
        if (!value.empty()) r.Write(ParaIdfValue, value, "Setup IDF Match Value Failedly !");
    }
    const bool offLine = CheckBox66->Checked();
    // The off-line switch is counted as an item through SetOLEnable rather than written at
    // ParaOffLineEnable; its failure clears the flag like a write.
    r.Call(SetOLEnable(r.Handle(), offLine ? 1 : 0), "Setup Off-Line Function Failedly !");
    if (offLine) r.Write(ParaOffLineInterval, EditWord(Edit72), "Setup Off-Line Interval Failedly !");
    // Synchronization is the bare group index, while identification mode is the index plus 1. With
    // no choice they encode as 255 and 0.
    r.Write(ParaSynchronization, IndexByte(RadioGroup5), "Setup Synchronization Mode Parameter Failed !");
    r.Write(ParaIdentificationMode, IndexByte(RadioGroup2, 1), "Setup Identification Mode Parameter Failed !");
}

void TForm1::QueryWorkMode(ParaRoutine &r) {
    // Each button is set true only for its own value. Setting a radio button true runs
    // RadioButton3Click, so the trigger controls follow the mode read. A value outside 1 to 3 only
    // clears the buttons, leaving the trigger enables as they were.
    r.Read(ParaWorkMode, [&](const ParaBytes &v) {
        readWorkMode_ = v[0];
        ShowChecked(RadioButton3, v[0] == 1);
        ShowChecked(RadioButton4, v[0] == 2);
        ShowChecked(RadioButton5, v[0] == 3);
    }, "Query Work Mode Parameter Failed !");
    r.Read(ParaTimerInterval, [&](const ParaBytes &v) { ShowNumber(Edit7, v[0]); },
           "Query Timer Interval Parameter Failed !");
    r.Read(ParaPreCompare, [&](const ParaBytes &v) { ShowChecked(CheckBox7, v[0] == 1); },
           "Query Pre-Compare Parameter Failed !");
    r.Read(ParaFlushTimeEnable, [&](const ParaBytes &v) { ShowChecked(CheckBox30, v[0] == 1); },
           "Query Pre-Compare Enable Parameter Failed !");
    // The flush time is read whatever its enable says. It comes high byte first: 0x01 0x2C shows
    // 300.
    r.Read(ParaFlushTime, [&](const ParaBytes &v) { ShowNumber(Edit70, Word16Value(v)); },
           "Query Flush Time Parameter Failed !");
    r.Read(ParaTrigger, [&](const ParaBytes &v) {
        TComboBox *lists[] = {ComboBox4, ComboBox5, ComboBox6, ComboBox15};
        // This is the inverse of the setup's mapping: a set bit shows item 0 and a clear bit shows
        // item 1.
        for (int k = 0; k < 4; ++k) ShowIndex(lists[k], (v[0] >> k) & 1 ? 0 : 1);
    }, "Query Trigger Parameter Failed !");
    r.Read(ParaTriggerDelay, [&](const ParaBytes &v) { ShowNumber(Edit4, v[0]); },
           "Query Trigger Auto Delay Off Time Parameter Failed !");
}

void TForm1::QueryOtherFunction(ParaRoutine &r) {
    // Not the setup's order: the off-line switch after the feature items, identification mode
    // before synchronization.
    r.Read(ParaIdfEnable, [&](const ParaBytes &v) { ShowChecked(CheckBox65, v[0] == 1); },
           "查询特征值使能参数失败 !");
    // The list index is the stored length minus 1; a length of 0, or one past the items, chooses
    // none.
    r.Read(ParaIdfLength, [&](const ParaBytes &v) { ShowIndex(ComboBox26, v[0] - 1); },
           "查询特征值匹配长度参数失败 !");
    r.Read(ParaIdfValue, [&](const ParaBytes &v) {
        // As many bytes as the length list now shows; none without a length.
        const int shown = ComboBox26->ItemIndex() + 1;
        Edit6->SetText(BytesToHexText(std::span(v).first(std::clamp<size_t>(shown, 0, v.size()))));
    }, "查询特征值参数失败 !");
    r.Read(ParaOffLineEnable, [&](const ParaBytes &v) { ShowChecked(CheckBox66, v[0] == 1); },
           "查询离线功能使能参数失败 !");
    r.Read(ParaOffLineInterval, [&](const ParaBytes &v) { ShowNumber(Edit72, Word16Value(v)); },
           "查询离线功能保存记录时间间隔参数失败 !");
    // Identification mode 1 shows the first item and 0 chooses none; synchronization shows the raw
    // value as the index.
    r.Read(ParaIdentificationMode, [&](const ParaBytes &v) { ShowIndex(RadioGroup2, v[0] - 1); },
           "Query Identification Mode Parameter Failed !");
    r.Read(ParaSynchronization, [&](const ParaBytes &v) { ShowIndex(RadioGroup5, v[0]); },
           "Query Synchronization Mode Parameter Failed !");
}

void TForm1::RadioButton3Click(TObject *Sender) {
    auto *button = qobject_cast<TRadioButton *>(Sender);
    // Only Tag 3 enables the trigger lists and delay edit. Any other Tag, or a sender that is not
    // a radio button, disables them.
    const bool triggering = button && button->Tag() == 3;
    for (QWidget *control : std::initializer_list<QWidget *>{ComboBox4, ComboBox5, ComboBox6, ComboBox15, Edit4})
        control->setEnabled(triggering);
}

void TForm1::CheckBox7Click(TObject *) {
    // Without the pre-compare there is no flush time: it follows and is locked.
    CheckBox30->SetChecked(CheckBox7->Checked());
    CheckBox30->SetEnabled(CheckBox7->Checked());
    // The explicit call makes Edit70 follow even when SetChecked left CheckBox30's state
    // unchanged, in which case no click rule fires.
    CheckBox30Click(CheckBox30);
}

void TForm1::CheckBox30Click(TObject *) { Edit70->SetEnabled(CheckBox30->Checked()); }

void TForm1::CheckBox65Click(TObject *) {
    ComboBox26->SetEnabled(CheckBox65->Checked());
    Edit6->SetEnabled(CheckBox65->Checked());
}

void TForm1::CheckBox66Click(TObject *) {
    Edit72->SetEnabled(CheckBox66->Checked());
    Label102->SetEnabled(CheckBox66->Checked());
}

// Edit7 and Edit4 feed single-byte items, so their limit is 255; Edit70 and Edit72 feed two-byte
// words, so theirs is 65535.
void TForm1::Edit7Change(TObject *Sender) { ClampNumberEdit(Sender, 255, QStringLiteral("255"), QStringLiteral("10")); }
void TForm1::Edit4Change(TObject *Sender) { ClampNumberEdit(Sender, 255, QStringLiteral("255"), QStringLiteral("10")); }
void TForm1::Edit70Change(TObject *Sender) { ClampNumberEdit(Sender, 65535, QStringLiteral("8"), QStringLiteral("8")); }
void TForm1::Edit72Change(TObject *Sender) { ClampNumberEdit(Sender, 65535, QStringLiteral("65535"), QStringLiteral("65535")); }

// The feature value edit takes hex keys only, upper-cased, so the text parses as bytes.
void TForm1::Edit6KeyPress(TObject *, char &Key) { HexKey(Key); }
