#include "ParaRoutine.h"

#include "Vcl.h"

bool ParaRoutine::Write(const ParaEntry &entry, const ParaBytes &bytes, const char *failText, ParaFailure failure) {
    // The length goes over as a byte; the buffer always holds at least that many bytes.
    const auto length = static_cast<uint8_t>(bytes.size());
    return Result(SetParameter(handle_, entry.Address, length, bytes.data()), failText, failure);
}

bool ParaRoutine::Read(const ParaEntry &entry, const std::function<void(const ParaBytes &)> &show,
                       const char *failText, ParaFailure failure) {
    ParaBytes value(entry.Length, 0);
    if (!Result(GetParameter(handle_, entry.Address, entry.Length, value.data()), failText, failure))
        return false;
    if (show) show(value);
    return true;
}

bool ParaRoutine::Call(ReaderStatus status, const char *failText, ParaFailure failure) {
    return Result(status, failText, failure);
}

bool ParaRoutine::Result(ReaderStatus status, const char *failText, ParaFailure failure) {
    if (status == 0) return true;
    if (failText && log_) log_(QString::fromUtf8(failText));
    if (failure == ParaFailure::ClearsFlag) ok_ = false;
    return false;
}

void ParaRoutine::Finish(const char *successText, const char *failureText) {
    if (log_) log_(QString::fromUtf8(ok_ ? successText : failureText));
}

int EditNumber(const TEdit *edit) { return StrToInt(edit->Text()); }

uint8_t EditByte(const TEdit *edit) { return static_cast<uint8_t>(EditNumber(edit)); }

ParaBytes Word16(int value) {
    return ParaBytes{static_cast<uint8_t>(value / 256), static_cast<uint8_t>(value % 256)};
}

ParaBytes EditWord(const TEdit *edit) { return Word16(EditNumber(edit)); }

int Word16Value(const ParaBytes &bytes, size_t at) { return bytes.at(at) * 256 + bytes.at(at + 1); }

void ShowNumber(TEdit *edit, int value) { edit->SetText(IntToStr(value)); }

// The layer already fires a box's OnClick on every change of state, the program's own included;
// these name the rule at the pages' call sites.
void ShowChecked(TCheckBox *box, bool on) { box->SetChecked(on); }

// Unchecking a radio button clears it without its click rule; checking one runs the rule.
void ShowChecked(TRadioButton *button, bool on) { button->SetChecked(on); }

void ShowIndex(TComboBox *combo, int index) { combo->SetItemIndex(index); }

void ShowIndex(TRadioGroup *group, int index) { group->SetItemIndex(index); }

uint8_t IndexByte(const TComboBox *combo, int offset) { return static_cast<uint8_t>(combo->ItemIndex() + offset); }

uint8_t IndexByte(const TRadioGroup *group, int offset) { return static_cast<uint8_t>(group->ItemIndex() + offset); }

uint8_t CheckedBits(BoxBits boxes) {
    uint8_t value = 0;
    for (const auto &[box, bit] : boxes)
        if (box->Checked()) value |= bit;
    return value;
}

void ShowBits(BoxBits boxes, uint8_t value) {
    for (const auto &[box, bit] : boxes) ShowChecked(box, (value & bit) != 0);
}
