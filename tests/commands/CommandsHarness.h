// A link to a reader-sim child process over TCP loopback, and the scripted reader of the tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Protocol.h"
#include "Reader.h"
#include "ScriptedReader.h"
#include "SimProcess.h"

namespace cmdtest {

struct Linked {
    // Starting the child and opening the reader both happen at construction, so a fixture member
    // is connected before the test body runs.
    explicit Linked(std::vector<std::string> args = {}) : sim(std::move(args)) { Open(); }
    ~Linked() {
        if (handle) CloseReader(handle);
    }
    void Open() {
        // ASSERT_EQ in a void method records a fatal failure and returns from Open only, not from
        // the caller.
        ASSERT_EQ(OpenReader(&handle, PORT_TCPIP, sim.Address().c_str()), READER_OK);
    }
    void Reopen() {
        CloseReader(handle);
        // The handle is zeroed before reopening, so a failed Open leaves nothing for the
        // destructor to close twice.
        handle = 0;
        Open();
    }

    test::SimProcess sim;
    ReaderHandle handle = 0;
};

inline std::vector<uint8_t> Id(const TagRecord &r) { return std::vector<uint8_t>(r.id, r.id + r.idLength); }

inline std::vector<uint8_t> Hex(const std::string &text) {
    std::vector<uint8_t> out;
    // Hex pairs are taken two characters at a time with no blanks; a trailing odd character is
    // ignored, and non-hex text makes stoi throw.
    for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

using test::ScriptedReader;

}  // namespace cmdtest
