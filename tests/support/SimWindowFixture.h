// The configurator window on the real library and a simulated reader (WithSimulator.h), linked
// on demand; beside the console's ConsoleSimFixture.
#pragma once

#include "ConfiguratorWindowFixture.h"
#include "WithSimulator.h"

#include <string>
#include <vector>

class SimWindowFixture : public WithSimulator<ConfiguratorWindowFixture> {
protected:
    // A short reset delay, so that Update Reader is soon answered again.
    std::vector<std::string> SimArgs() override { return {"--reset-delay-ms", "20"}; }

    // Connect over TCP/IP to the simulator, or to another loopback address.
    bool Connect(const std::string &address = {}) {
        ChoosePort("TCP/IP");
        form->Edit71->SetText(QString::fromStdString(address.empty() ? sim->Address() : address));
        form->Button1->Click();
        return form->Button2->isEnabled();
    }

    // Runs a button and gives the last line it logged (empty when it logged none).
    std::string Last(TBitBtn *button) {
        const int mark = Mark();
        button->Click();
        const auto logged = MessagesSince(mark);
        return logged.empty() ? std::string() : logged.back();
    }
    std::string SetupPara() { return Last(form->BitBtn4); }
    std::string QueryPara() { return Last(form->BitBtn3); }

    // Update Reader, then Connect again once the reader is back.
    void ResetAndReconnect() {
        form->Button3->Click();
        ASSERT_EQ(Messages().back(), "Update Reader Parameter Successfully !");
        ASSERT_TRUE(Connect());
    }

    // A window that never saw the values set, linked anew; the reader takes one client at a time,
    // so the old window lets go of its link first.
    void FreshWindow() {
        if (form->Button2->isEnabled()) form->Button2->Click();
        ConfiguratorWindowFixture::TearDown();
        ConfiguratorWindowFixture::SetUp();
        ASSERT_TRUE(Connect());
    }
};
