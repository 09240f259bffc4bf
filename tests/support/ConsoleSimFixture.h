// The console window on the real library and a simulated reader on a loopback TCP port, linked
// over TCP/IP by SetUp; beside the configurator's SimWindowFixture.
#pragma once

#include "ConsoleWindowFixture.h"
#include "SimProcess.h"

#include <memory>
#include <string>
#include <vector>

class ConsoleSimFixture : public ConsoleWindowFixture {
protected:
    // Extra reader-sim arguments for the next SetUp.
    virtual std::vector<std::string> SimArgs() { return {}; }

    void SetUp() override {
        sim = std::make_unique<test::SimProcess>(SimArgs());
        ConsoleWindowFixture::SetUp();
        ASSERT_TRUE(Connect()) << LastMessage();
    }
    void TearDown() override {
        ConsoleWindowFixture::TearDown();
        sim.reset();
    }

    // Connect over TCP/IP to the simulator, or to another loopback address.
    bool Connect(const std::string &address = {}) {
        Choose("ComboBox1", "TCP/IP");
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

    std::unique_ptr<test::SimProcess> sim;
};
