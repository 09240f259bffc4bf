// What the window tests of both programs share: the program's TForm1 (the Main.h of the test's
// own program), shown offscreen, with the error box replaced by a recorder, the operator's
// choices and keys, and the log read back. ConfiguratorWindowFixture and ConsoleWindowFixture
// add what is the program's own: its log line head and its connection controls.
//
// The window is `form` and the error boxes shown so far are `errors`, in both programs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Main.h"

class WindowFixture : public ::testing::Test {
protected:
    explicit WindowFixture(const char *programName) : programName_(programName) {}

    void SetUp() override {
        Application->Initialize(programName_);
        Application->SetErrorHook([this](const QString &message) { errors.push_back(message.toStdString()); });
        g_ReaderHandle = 0;
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        form->show();   // runs FormShow
    }

    void TearDown() override {
        form.reset();
        Form1 = nullptr;
        Application->SetErrorHook({});
    }

    // ---- controls ----
    template <class T = QWidget>
    T *Get(const char *name) const {
        T *control = form->FindControl<T>(QString::fromLatin1(name));
        if (!control) ADD_FAILURE() << "no control named " << name;
        return control;
    }

    // Clicks a button as the operator would (nothing happens when it is disabled).
    void Click(const char *name) {
        if (auto *button = Get<TButton>(name)) button->Click();
        QApplication::processEvents();
    }

    // Chooses an item of a drop-down list as the operator would: the index changes and the
    // combo's own choice signal fires OnChange, as a click on the item does.
    static void Choose(TComboBox *combo, int index) {
        combo->SetItemIndex(index);
        emit combo->activated(index);
    }
    static void Choose(TComboBox *combo, const QString &itemText) {
        const int index = combo->findText(itemText);
        ASSERT_GE(index, 0) << "no item " << itemText.toStdString() << " in " << combo->objectName().toStdString();
        Choose(combo, index);
    }
    void Choose(const char *comboName, const QString &itemText) {
        if (auto *combo = Get<TComboBox>(comboName)) Choose(combo, itemText);
    }
    // The port of the connection group, ComboBox1 in both programs.
    void ChoosePort(const QString &port) { Choose(form->ComboBox1, port); }

    // Switches a page control as the operator would, its OnChange included.
    static void ChoosePage(TPageControl *pages, int index) {
        pages->SetActivePageIndex(index);
        FireEvent(pages->OnChange, pages);
    }

    // Types text into a control key by key, so that OnKeyPress, OnChange and MaxLength apply.
    static void Type(QWidget *control, const QString &text) {
        control->setFocus();
        QTest::keyClicks(control, text);
        QApplication::processEvents();
    }
    // Selects all text of an edit and types over it.
    static void Retype(TEdit *edit, const QString &text) {
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
        QApplication::processEvents();
    }
    static void Backspace(QWidget *control, int times = 1) {
        control->setFocus();
        for (int i = 0; i < times; ++i) QTest::keyClick(control, Qt::Key_Backspace);
        QApplication::processEvents();
    }
    // Sends one key to a control, as Enter or Esc pressed while it has the focus.
    static void Press(QWidget *control, Qt::Key key) {
        control->setFocus();
        QTest::keyClick(control, key);
        QApplication::processEvents();
    }

    // Runs the event loop (timers included) until done() holds or the time is up.
    static bool WaitFor(const std::function<bool()> &done, int timeoutMs = 5000) {
        return QTest::qWaitFor(done, timeoutMs);
    }

    // ---- log ----
    // A log line without its number and time; each program writes its own head.
    virtual std::string MessageOf(const std::string &line) const = 0;

    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        TStrings *all = form->Memo1->Lines();
        for (int i = 0; i < all->Count(); ++i) lines.push_back(all->Strings(i).toStdString());
        return lines;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const auto &line : LogLines()) messages.push_back(MessageOf(line));
        return messages;
    }
    std::string LastMessage() const {
        const auto lines = LogLines();
        return lines.empty() ? std::string() : MessageOf(lines.back());
    }
    // A mark is the log's length now; MessagesSince(mark) gives the lines logged after it.
    int Mark() const { return form->Memo1->Lines()->Count(); }
    std::vector<std::string> MessagesSince(int mark) const {
        auto all = Messages();
        return std::vector<std::string>(all.begin() + std::min<size_t>(mark, all.size()), all.end());
    }

    std::string Panel(int index) const { return form->StatusBar1->Panels(index)->Text().toStdString(); }

    std::unique_ptr<TForm1> form;
    std::vector<std::string> errors;   // messages the error box would have shown

private:
    const char *programName_;
};
