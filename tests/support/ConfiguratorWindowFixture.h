// A configurator window for tests, whatever library it runs on: the log, the error boxes and the
// operator's choices. ConfiguratorFixture adds the recording fake on top; end-to-end tests use
// this one with the real library.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "Main.h"

class ConfiguratorWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Application->Initialize("configurator-test");
        Application->SetErrorHook([this](const QString &message) { errors_.push_back(message.toStdString()); });
        g_ReaderHandle = 0;
        form_ = std::make_unique<TForm1>();
        form_->show();   // runs FormShow
    }

    void TearDown() override {
        form_.reset();
        Application->SetErrorHook({});
    }

    TForm1 &Form() { return *form_; }

    // The log: each line whole, or only the message after the number and the time.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < form_->Memo1->Lines()->Count(); ++i)
            lines.push_back(form_->Memo1->Lines()->Strings(i).toStdString());
        return lines;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const std::string &line : LogLines()) {
            const size_t at = line.find("  :  ");
            messages.push_back(at == std::string::npos ? line : line.substr(at + 5));
        }
        return messages;
    }
    // A mark is the log's length now; MessagesSince(mark) gives the lines logged after it.
    int Mark() const { return form_->Memo1->Lines()->Count(); }
    std::vector<std::string> MessagesSince(int mark) const {
        auto all = Messages();
        return std::vector<std::string>(all.begin() + std::min<size_t>(mark, all.size()), all.end());
    }

    // Error boxes shown so far, by their message.
    const std::vector<std::string> &Errors() const { return errors_; }

    std::string Panel(int index) const { return form_->StatusBar1->Panels(index)->Text().toStdString(); }

    // The operator's choices in the connection group (each fires the combo's OnChange).
    void ChoosePort(const QString &text) { Choose(form_->ComboBox1, text); }
    void ChooseStation(int index) {
        form_->ComboBox7->SetItemIndex(index);
        emit form_->ComboBox7->activated(index);
    }
    void TypeStation(const QString &text) { QTest::keyClicks(form_->ComboBox7->lineEdit(), text); }

    // Shows a tab of PageControl1 and, on "RF Parameter", a page of PageControl5.
    void ShowPage(int tab, int page = -1) {
        form_->PageControl1->SetActivePageIndex(tab);
        if (page >= 0) form_->PageControl5->SetActivePageIndex(page);
    }

    // Types into a control key by key, so its OnKeyPress and OnChange see each character.
    static void Type(QWidget *widget, const QString &text) { QTest::keyClicks(widget, text); }
    static void Backspace(QWidget *widget, int times = 1) {
        for (int i = 0; i < times; ++i) QTest::keyClick(widget, Qt::Key_Backspace);
    }
    // Chooses an item of a drop-down list as the operator would.
    static void Choose(TComboBox *combo, const QString &text) {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->SetItemIndex(index);
        emit combo->activated(index);
    }

private:
    std::unique_ptr<TForm1> form_;
    std::vector<std::string> errors_;
};
