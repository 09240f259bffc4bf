// The console window on the real library and a simulated reader (WithSimulator.h), linked over
// TCP/IP by SetUp unless the test links itself; beside the configurator's SimWindowFixture.
#pragma once

#include "ConsoleWindowFixture.h"
#include "WithSimulator.h"

#include <string>
#include <vector>

class ConsoleSimFixture : public WithSimulator<ConsoleWindowFixture> {
protected:
    // False for a test that links on its own port, or not at all.
    virtual bool ConnectInSetUp() { return true; }

    void SetUp() override {
        WithSimulator::SetUp();
        if (HasFatalFailure() || !ConnectInSetUp()) return;
        ASSERT_TRUE(Connect()) << LastMessage();
    }

    // Connects on a port: over TCP/IP to the simulator or to another loopback address, over
    // COM1 to the simulator's pty. True when the link is up.
    bool Connect(const QString &port = QStringLiteral("TCP/IP"), const std::string &address = {}) {
        ChoosePort(port);
        if (port == QLatin1String("TCP/IP"))
            form->Edit18->SetText(QString::fromStdString(address.empty() ? sim->Address() : address));
        Click("Button1");
        return form->Button2->Enabled();
    }

    // The EPCs of a multiple-tag identification made straight through the library, as hex.
    std::vector<std::string> IdentifiedEpcs() {
        TagRecord records[READER_MAX_TAGS] = {};
        uint8_t count = 0;
        EXPECT_EQ(IdentifyMultipleTagEx(g_ReaderHandle, TAG_GEN2_EPC, &count, records), 0);
        std::vector<std::string> epcs;
        for (int i = 0; i < count && i < READER_MAX_TAGS; ++i)
            epcs.push_back(TForm1::BytesToHex(records[i].id, records[i].idLength, false).toStdString());
        return epcs;
    }
};
