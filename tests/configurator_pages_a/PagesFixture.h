// The recording fake's calls as short texts, so that a table row can hold a whole routine:
//   "set 129 0A"   SetParameter at 129 with the byte 0A
//   "get 180 6"    GetParameter of 6 bytes at 180
//   "ol 1"         SetOLEnable with 1
#pragma once

#include "ConfiguratorFixture.h"

#include <cstdio>
#include <string>
#include <vector>

using Texts = std::vector<std::string>;

class PagesFixture : public ConfiguratorFixture {
protected:
    void SetUp() override {
        ConfiguratorFixture::SetUp();
        ConnectLinked();
    }
    // A new window, linked, with no calls or answers: one per row of a table.
    void Fresh() {
        TearDown();
        SetUp();
    }

    static std::string Hex(const std::vector<uint8_t> &bytes) {
        std::string s;
        char two[3];
        for (uint8_t b : bytes) {
            std::snprintf(two, sizeof two, "%02X", b);
            s += two;
        }
        return s;
    }

    static Texts CallTexts() {
        Texts out;
        for (const auto &c : fake::Calls()) {
            if (c.fn == "SetParameter")
                out.push_back("set " + std::to_string(c.args.at(1)) + " " + Hex(c.data) +
                              (static_cast<size_t>(c.args.at(2)) == c.data.size() ? "" : " length mismatch"));
            else if (c.fn == "GetParameter")
                out.push_back("get " + std::to_string(c.args.at(1)) + " " + std::to_string(c.args.at(2)));
            else if (c.fn == "SetOLEnable")
                out.push_back("ol " + std::to_string(c.args.at(1)));
            else
                out.push_back(c.fn);
        }
        return out;
    }

    // Runs Setup Para or Query Para on the page on show; returns the calls and the lines logged.
    struct Run {
        Texts calls;
        Texts logged;
    };
    Run Click(TBitBtn *button) {
        fake::ClearCalls();
        const int mark = Mark();
        button->Click();
        return {CallTexts(), MessagesSince(mark)};
    }
    Run SetupPara() { return Click(form->BitBtn4); }
    Run QueryPara() { return Click(form->BitBtn3); }

    // Answers the next reads in order, failing those given as empty.
    static void Answers(const std::vector<std::vector<uint8_t>> &answers) {
        for (const auto &a : answers) a.empty() ? FailRead() : AnswerRead(a);
    }
};
