// Helpers for the layer's tests: a shown, active form, a small key script, an error recorder.
#pragma once

#include "Vcl.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

// Records the messages of the standard error box instead of showing it.
struct ErrorRecorder {
    QStringList messages;
    ErrorRecorder() {
        Application->SetErrorHook([this](const QString &m) { messages << m; });
    }
    ~ErrorRecorder() { Application->SetErrorHook({}); }
};

// A form on screen and active, so that focus and key events behave as for the operator.
class ShownForm : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TForm;
        form->resize(400, 300);
    }
    void TearDown() override { delete form; }

    void Show(QWidget *focus = nullptr) {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        if (focus) {
            focus->setFocus();
            ASSERT_TRUE(focus->hasFocus());
        }
    }

    TForm *form = nullptr;
    ErrorRecorder errors;
};

// Types a script into a widget: plain characters as typed, and <BS> <Del> <Left> <Right>
// <Home> <End> <Enter> <Esc> <Tab> <C-a> .. <C-z> (Ctrl+letter).
inline void Type(QWidget *w, const QString &script) {
    for (int i = 0; i < script.size(); ++i) {
        if (script[i] == QLatin1Char('<')) {
            const int end = script.indexOf(QLatin1Char('>'), i);
            if (end > i) {
                const QString tok = script.mid(i + 1, end - i - 1);
                i = end;
                if (tok.startsWith(QLatin1String("C-")) && tok.size() == 3) {
                    const char c = tok[2].toLatin1();
                    QTest::keyClick(w, static_cast<Qt::Key>(Qt::Key_A + (c - 'a')), Qt::ControlModifier);
                    continue;
                }
                static const QHash<QString, Qt::Key> keys = {
                    {"BS", Qt::Key_Backspace}, {"Del", Qt::Key_Delete}, {"Left", Qt::Key_Left},
                    {"Right", Qt::Key_Right}, {"Home", Qt::Key_Home}, {"End", Qt::Key_End},
                    {"Enter", Qt::Key_Return}, {"Esc", Qt::Key_Escape}, {"Tab", Qt::Key_Tab}};
                EXPECT_TRUE(keys.contains(tok)) << tok.toStdString();
                QTest::keyClick(w, keys.value(tok));
                continue;
            }
        }
        QTest::keyClick(w, script[i].toLatin1());
    }
}

inline void PutOnClipboard(const QString &text) {
    QApplication::clipboard()->setText(text);
}

// The console's key rules, as the programs will write them.
inline void DigitKeys(TObject *, char &key) {
    if (!((key >= '0' && key <= '9') || key == 8)) key = 0;
}

inline void HexKeys(TObject *, char &key) {
    if (key >= 'a' && key <= 'f') key = static_cast<char>(key - 'a' + 'A');
    else if (!((key >= '0' && key <= '9') || (key >= 'A' && key <= 'F') || key == 8)) key = 0;
}

inline std::ostream &operator<<(std::ostream &os, const QString &s) { return os << '"' << s.toStdString() << '"'; }
