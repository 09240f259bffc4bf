// One open link to a reader (a TCP connection or a serial device) and the request/reply exchange on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Protocol.h"
#include "Reader.h"

namespace rdr {

class Link {
public:
    ~Link();
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    // Connects to "host" or "host:port" (port 4001 by default) within `timeoutMs`. The host is a
    // numeric IPv4 or IPv6 address, or "localhost"; names are not looked up.
    // With `loopbackOnly` only addresses in 127.0.0.0/8 are taken.
    static ReaderStatus OpenTcp(const char *text, int timeoutMs, bool loopbackOnly, std::unique_ptr<Link> &link,
                                std::string &why);
    // Opens a serial device, raw 8N1 at `baud` bps, and takes an exclusive lock on it.
    static ReaderStatus OpenSerial(const std::string &path, uint32_t baud, std::unique_ptr<Link> &link,
                                   std::string &why);

    // Sends one request and waits for its reply: up to `timeoutMs` for the reply to begin, or only
    // kProbeMs while the reader has not answered since a time-out; longer while the bytes of a
    // reply under way keep coming, within a bound of its own (see PROTOCOL.md). On READER_OK `reply` views the reply
    // payload after the device status byte, in this link's own buffer, valid until the next
    // exchange on this link; `device` is that status byte. `why` gets a plain reason for a failure.
    ReaderStatus Exchange(uint8_t station, uint8_t command, std::span<const uint8_t> request, int timeoutMs,
                          std::span<const uint8_t> &reply, uint8_t &device, const char *&why);

    // Connects a TCP link anew to the address it was opened with, after the reader dropped the
    // connection; the link keeps its place and its sequence numbers. Serial links cannot.
    ReaderStatus Reconnect(int timeoutMs, std::string &why);

    const std::string &Name() const { return name_; }

    // How long a link waits for a reply after a time-out, until the reader answers again.
    static constexpr int kProbeMs = 200;

private:
    Link(int fd, bool socket, std::string name, uint32_t baud = 0);

    ReaderStatus Drain(uint8_t station, int64_t deadline, bool &answered, const char *&why);
    // Microseconds the line takes for `bytes` bytes (8N1: ten bits each); 0 on TCP.
    int64_t LineUs(size_t bytes) const;
    ReaderStatus Write(const uint8_t *data, size_t size, int64_t deadline, const char *&why);
    // One read into the receive buffer; 0 on data, else a failure.
    ReaderStatus ReadSome(const char *&why);

    int fd_;
    bool socket_;
    std::string name_;
    uint32_t baud_ = 0;      // serial rate of the line; 0 on TCP
    std::string address_;    // as opened, for Reconnect; TCP only
    bool loopbackOnly_ = false;
    uint8_t sequence_ = 0;   // of the last request sent
    bool stalled_ = false;   // after a time-out, until the reader answers again
    proto::Receiver rx_;
    uint8_t tx_[proto::kMaxFrame];
};

// Milliseconds of the monotonic clock.
int64_t NowMs();

}  // namespace rdr
