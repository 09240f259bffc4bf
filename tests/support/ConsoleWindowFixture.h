// The console window under test, shown offscreen, with the error box replaced by a recorder.
// ConsoleFixture (ConsoleFixture.h) adds the recording fake of the library; end-to-end tests
// use this one with the real library.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Main.h"

class ConsoleWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Application->Initialize("console-tests");
        Application->SetErrorHook([this](const QString &message) { errors.push_back(message.toStdString()); });
        g_ReaderHandle = 0;
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        form->show();
        QApplication::processEvents();
    }

    void TearDown() override {
        form.reset();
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

    // Chooses an item as the operator would: the index changes and OnChange fires.
    void Choose(TComboBox *combo, int index) {
        combo->SetItemIndex(index);
        FireEvent(combo->OnChange, combo);
    }
    void Choose(const char *comboName, const QString &itemText) {
        auto *combo = Get<TComboBox>(comboName);
        if (!combo) return;
        const int index = combo->Items()->IndexOf(itemText);
        ASSERT_GE(index, 0) << "no item " << itemText.toStdString() << " in " << comboName;
        Choose(combo, index);
    }

    // Switches a page control as the operator would, its OnChange included.
    void ChoosePage(TPageControl *pages, int index) {
        pages->SetActivePageIndex(index);
        FireEvent(pages->OnChange, pages);
    }

    // Types text into a control key by key, so that OnKeyPress and MaxLength apply.
    void Type(QWidget *control, const QString &text) {
        control->setFocus();
        QTest::keyClicks(control, text);
        QApplication::processEvents();
    }
    // Selects all text of an edit and types over it.
    void Retype(TEdit *edit, const QString &text) {
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
        QApplication::processEvents();
    }

    // Sends one key to a control, as Enter or Esc pressed while it has the focus.
    void Press(QWidget *control, Qt::Key key) {
        control->setFocus();
        QTest::keyClick(control, key);
        QApplication::processEvents();
    }

    // Runs the event loop (timers included) until done() holds or the time is up.
    static bool WaitFor(const std::function<bool()> &done, int timeoutMs = 5000) {
        return QTest::qWaitFor(done, timeoutMs);
    }

    // ---- log ----
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        TStrings *all = form->Memo1->Lines();
        for (int i = 0; i < all->Count(); ++i) lines.push_back(all->Strings(i).toStdString());
        return lines;
    }
    // A log line without its number and time: "12:  10:31:07   Text" gives "Text".
    static std::string MessageOf(const std::string &line) {
        static const QRegularExpression head(QStringLiteral("^\\d+:  .*?   "));
        QString text = QString::fromStdString(line);
        const auto match = head.match(text);
        if (match.hasMatch()) text.remove(0, match.capturedLength());
        return text.toStdString();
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
    std::string Panel(int index) const { return form->StatusBar1->Panels(index)->Text().toStdString(); }

    std::unique_ptr<TForm1> form;
    std::vector<std::string> errors;   // messages the error box would have shown
};
