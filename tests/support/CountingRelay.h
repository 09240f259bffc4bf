// A relay on 127.0.0.1 between the library and a reader's TCP port, counting what goes each way:
// what a call costs on the wire, framing and statuses included.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "Loopback.h"

namespace test {

// Forwards the first connection made to it to 127.0.0.1:`target`, both ways with TCP_NODELAY.
class CountingRelay : public LoopbackServer {
public:
    explicit CountingRelay(uint16_t target) : target_(target) { Start(); }
    ~CountingRelay() override { Stop(); }

    size_t Sent() const { return sent_; }          // library to reader
    size_t Received() const { return received_; }  // reader to library
    void Zero() { sent_ = received_ = 0; }

private:
    void Serve() override {
        const int client = Accept();
        if (client < 0) return;
        const int reader = TryConnectToLoopback(target_);
        if (reader >= 0) {
            SetNoDelay(client);
            pollfd fds[2] = {{client, POLLIN, 0}, {reader, POLLIN, 0}};
            while (WaitFor(fds))
                if (!Move(fds[0], reader, sent_) || !Move(fds[1], client, received_)) break;
            ::close(reader);
        }
        ::close(client);
    }
    // What `from` has for `to`, if it has anything; false once either side is gone.
    static bool Move(const pollfd &from, int to, std::atomic<size_t> &counter) {
        if (!from.revents) return true;
        uint8_t buf[8192];
        const ssize_t n = ::read(from.fd, buf, sizeof buf);
        if (n <= 0) return false;
        counter += size_t(n);
        return SendAll(to, std::span<const uint8_t>(buf, size_t(n)));
    }

    const uint16_t target_;
    std::atomic<size_t> sent_{0}, received_{0};
};

}  // namespace test
