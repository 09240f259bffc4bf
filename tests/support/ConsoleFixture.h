// A fixture for form tests of the console window: the real TForm1, shown offscreen, against the
// recording fake of the reader library (tests/fake), with the error box replaced by a recorder.
//
//   class MyTest : public ConsoleFixture {};
//   TEST_F(MyTest, Something) {
//       Connect();                               // a good link over COM1, calls then forgotten
//       fake::PushStatus("Gen2ReadTagWithEpc", 0);
//       Click("BitBtn15");
//       EXPECT_EQ(LastMessage(), "...");
//       EXPECT_TRUE(errors.empty());             // no error box
//   }
//
// Each test gets a fresh fake and a fresh window in its start state, with FormShow already run
// (one log line, "Program Running... !"). The helpers are WindowFixture's (WindowFixture.h):
// Get<T>(name), Click(name), Choose(combo, index), Choose(combo, itemText) and Choose(name,
// itemText) as the operator's choice, ChoosePort(port), ChoosePage(pages, index), Type(control,
// text), Retype(edit, text) and Backspace(control) key by key, Press(control, key),
// WaitFor(done, timeoutMs) for timers, LogLines(), Messages() (lines without number and time),
// LastMessage(), Mark() and MessagesSince(mark), Panel(i), form and errors.
#pragma once

#include "ConsoleWindowFixture.h"
#include "FakeReader.h"

class ConsoleFixture : public ConsoleWindowFixture {
protected:
    void SetUp() override {
        fake::Reset();
        ConsoleWindowFixture::SetUp();
        fake::ClearCalls();
    }

    // Connects over the chosen port, the fake answering success to every call, and then forgets
    // the calls so that a test sees only its own.
    void Connect(const QString &port = QStringLiteral("COM1")) {
        ChoosePort(port);
        if (port == QLatin1String("TCP/IP")) form->Edit18->SetText(QStringLiteral("127.0.0.1"));
        Click("Button1");
        fake::ClearCalls();
    }
};
