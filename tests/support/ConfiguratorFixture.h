// A configurator window on the recording fake, for the form tests of every page.
//
//   class WorkModeTest : public ConfiguratorFixture {};
//   TEST_F(WorkModeTest, QueryShowsTheMode) {
//       ConnectLinked();                  // linked; the calls of Connect are forgotten
//       ShowPage(TForm1::TabReader);
//       AnswerRead({3});                  // the next GetParameter gives 03
//       const int mark = Mark();
//       form->BitBtn3->Click();           // Query Para, as the operator clicks it
//       EXPECT_EQ(Reads()[0], (ParaCall{128, 1, {}}));
//       EXPECT_EQ(MessagesSince(mark).back(), "Query Reader Parameter Successfully !");
//   }
//
// Click buttons with Click() rather than calling their handlers: a click runs through the
// layer's dispatch, so a conversion error lands in errors as the error box would show it.
// Unscripted calls answer 0 and fill nothing.
#pragma once

#include "FakeReader.h"
#include "ConfiguratorWindowFixture.h"

class ConfiguratorFixture : public ConfiguratorWindowFixture {
protected:
    struct ParaCall {
        uint32_t address;
        int length;
        std::vector<uint8_t> data;   // the bytes written; empty for a read
        bool operator==(const ParaCall &) const = default;
        friend void PrintTo(const ParaCall &c, std::ostream *os) {
            *os << "{" << c.address << ", " << c.length << ", {";
            for (size_t i = 0; i < c.data.size(); ++i) *os << (i ? " " : "") << int(c.data[i]);
            *os << "}}";
        }
    };

    void SetUp() override {
        fake::Reset();
        ConfiguratorWindowFixture::SetUp();
    }

    // Connect with every call answering 0; then the calls so far are forgotten.
    void ConnectLinked() {
        form->Button1->Click();
        ASSERT_TRUE(form->Button2->isEnabled()) << "Connect did not link";
        fake::ClearCalls();
    }

    // The parameter calls in order.
    static std::vector<ParaCall> Writes() { return ParaCalls("SetParameter"); }
    static std::vector<ParaCall> Reads() { return ParaCalls("GetParameter"); }
    // Answers for the next GetParameter / SetParameter calls, in order.
    static void AnswerRead(std::vector<uint8_t> bytes) { fake::Push("GetParameter", fake::Answer{0, std::move(bytes)}); }
    // A failing read still fills the buffer, to show that a failed read is never looked at.
    static void FailRead() { fake::Push("GetParameter", fake::Answer{1, std::vector<uint8_t>(8, 0x5A)}); }
    static void AnswerWrite() { fake::PushStatus("SetParameter", 0); }
    static void FailWrite() { fake::PushStatus("SetParameter", 1); }

private:
    static std::vector<ParaCall> ParaCalls(const char *fn) {
        std::vector<ParaCall> calls;
        for (const auto &c : fake::CallsOf(fn))
            calls.push_back(ParaCall{static_cast<uint32_t>(c.args.at(1)), static_cast<int>(c.args.at(2)), c.data});
        return calls;
    }
};
