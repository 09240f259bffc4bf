// Controls of a page as short texts, so that a test compares a whole page at once:
// "x"/"-" a checked/clear box, an edit's text, a list's or group's index; "(off)" in front of a
// disabled control, "on" or "(off)" alone for a label.
#pragma once

#include "Main.h"

#include <initializer_list>
#include <string>
#include <vector>

inline std::string ControlState(QWidget *w) {
    std::string s = w->isEnabled() ? "" : "(off)";
    if (auto *b = qobject_cast<TCheckBox *>(w)) return s + (b->Checked() ? "x" : "-");
    if (auto *b = qobject_cast<TRadioButton *>(w)) return s + (b->Checked() ? "x" : "-");
    if (auto *e = qobject_cast<TEdit *>(w)) return s + e->Text().toStdString();
    if (auto *c = qobject_cast<TComboBox *>(w)) return s + std::to_string(c->ItemIndex());
    if (auto *g = qobject_cast<TRadioGroup *>(w)) return s + std::to_string(g->ItemIndex());
    if (qobject_cast<TLabel *>(w)) return w->isEnabled() ? "on" : "(off)";
    return s + "?";
}

inline std::vector<std::string> ControlStates(std::initializer_list<QWidget *> controls) {
    std::vector<std::string> out;
    for (QWidget *w : controls) out.push_back(ControlState(w));
    return out;
}

inline std::vector<std::string> WorkModeState(TForm1 &f) {
    return ControlStates({f.RadioButton3, f.RadioButton4, f.RadioButton5, f.Edit7, f.CheckBox7, f.CheckBox30, f.Edit70,
                          f.ComboBox4, f.ComboBox5, f.ComboBox6, f.ComboBox15, f.Edit4});
}

inline std::vector<std::string> OtherFunctionState(TForm1 &f) {
    return ControlStates(
        {f.CheckBox65, f.ComboBox26, f.Edit6, f.CheckBox66, f.Edit72, f.Label102, f.RadioGroup2, f.RadioGroup5});
}
