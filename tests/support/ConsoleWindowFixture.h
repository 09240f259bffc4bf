// The console window under test, shown offscreen, with the error box replaced by a recorder
// (WindowFixture.h holds what both programs' window tests share). ConsoleFixture
// (ConsoleFixture.h) adds the recording fake of the library; end-to-end tests use this one with
// the real library.
#pragma once

#include "WindowFixture.h"

#include <QRegularExpression>

#include <string>

class ConsoleWindowFixture : public WindowFixture {
protected:
    ConsoleWindowFixture() : WindowFixture("console-tests") {}

    void SetUp() override {
        WindowFixture::SetUp();
        QApplication::processEvents();
    }

    // "12:  10:31:07   Text" gives "Text".
    std::string MessageOf(const std::string &line) const override {
        static const QRegularExpression head(QStringLiteral("^\\d+:  .*?   "));
        QString text = QString::fromStdString(line);
        const auto match = head.match(text);
        if (match.hasMatch()) text.remove(0, match.capturedLength());
        return text.toStdString();
    }
};
