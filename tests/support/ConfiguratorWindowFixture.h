// A configurator window for tests, whatever library it runs on (WindowFixture.h holds what both
// programs' window tests share). ConfiguratorFixture adds the recording fake on top; end-to-end
// tests use this one with the real library.
#pragma once

#include "WindowFixture.h"

#include <string>

class ConfiguratorWindowFixture : public WindowFixture {
protected:
    ConfiguratorWindowFixture() : WindowFixture("configurator-test") {}

    // "3   10:31:07  :  Text" gives "Text".
    std::string MessageOf(const std::string &line) const override {
        const size_t at = line.find("  :  ");
        return at == std::string::npos ? line : line.substr(at + 5);
    }

    // The station address of the connection group, chosen or typed (each fires its OnChange).
    void ChooseStation(int index) { Choose(form->ComboBox7, index); }
    void TypeStation(const QString &text) { Type(form->ComboBox7->lineEdit(), text); }

    // Shows a tab of PageControl1 and, on "RF Parameter", a page of PageControl5, as the
    // operator would (neither binds an OnChange in this program).
    void ShowPage(int tab, int page = -1) {
        ChoosePage(form->PageControl1, tab);
        if (page >= 0) ChoosePage(form->PageControl5, page);
    }
};
