// A window fixture of either program with a simulated reader started before the window: reader-sim
// with SimArgs(), on a loopback TCP port. One started with "--pty" stands in for COM1 too
// (READER_COM1 names its pty).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SimProcess.h"

template <class Window>
class WithSimulator : public Window {
protected:
    // reader-sim's arguments for the next SetUp.
    virtual std::vector<std::string> SimArgs() { return {}; }

    void SetUp() override {
        const auto args = SimArgs();
        sim = std::make_unique<test::SimProcess>(args);
        if (std::find(args.begin(), args.end(), "--pty") != args.end()) {
            ASSERT_FALSE(sim->PtyPath().empty());
            setenv("READER_COM1", sim->PtyPath().c_str(), 1);
        }
        Window::SetUp();
    }
    void TearDown() override {
        Window::TearDown();
        sim.reset();
    }

    std::unique_ptr<test::SimProcess> sim;
};
