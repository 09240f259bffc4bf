// TCP on 127.0.0.1 for tests and benchmarks: a listener at a free port, a client, and a small
// server that serves on a thread of its own. Header only and free of GoogleTest, so that the
// benchmarks can use it too.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>

namespace test {

inline sockaddr_in LoopbackAddress(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// A socket bound to 127.0.0.1 at a free port, which goes to `port`, and not listening (with
// `backlog` 0) or listening; throws when there is none.
inline int BindLoopback(uint16_t &port, int backlog = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = LoopbackAddress(0);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        (backlog > 0 && ::listen(fd, backlog) != 0) || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error(backlog > 0 ? "cannot listen on loopback" : "cannot bind a loopback port");
    }
    port = ntohs(a.sin_port);
    return fd;
}

// A socket listening on 127.0.0.1 at a free port, which goes to `port`; throws when there is none.
inline int ListenOnLoopback(uint16_t &port) { return BindLoopback(port, 1); }

// Small requests and replies go out at once rather than wait to be joined with the next.
inline void SetNoDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

enum class Nagle { kOn, kOff };

// A socket connected to 127.0.0.1:`port`, with TCP_NODELAY unless `nagle` stays on; -1 when
// nobody answers there.
inline int TryConnectToLoopback(uint16_t port, Nagle nagle = Nagle::kOff) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = LoopbackAddress(port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    if (nagle == Nagle::kOff) SetNoDelay(fd);
    return fd;
}

// The same, throwing when nobody answers.
inline int ConnectToLoopback(uint16_t port, Nagle nagle = Nagle::kOff) {
    const int fd = TryConnectToLoopback(port, nagle);
    if (fd < 0) throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
    return fd;
}

// Writes all of `data`; false when the peer has gone.
inline bool SendAll(int fd, std::span<const uint8_t> data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data = data.subspan(size_t(n));
    }
    return true;
}

// A server on 127.0.0.1 at a free port whose Serve() runs on a thread of its own. The derived
// class calls Start() last in its constructor and Stop() first in its destructor, so that the
// thread never sees its members half built or half gone; Serve() returns once WaitFor() or
// Accept() says the server stops.
class LoopbackServer {
public:
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    uint16_t Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

protected:
    LoopbackServer() {
        listen_ = ListenOnLoopback(port_);
        if (::pipe(stop_) != 0) {
            ::close(listen_);
            throw std::runtime_error("pipe");
        }
    }
    virtual ~LoopbackServer() {
        Stop();
        for (int fd : {listen_, stop_[0], stop_[1]}) ::close(fd);
    }

    virtual void Serve() = 0;

    void Start() { thread_ = std::thread([this] { Serve(); }); }
    void Stop() {
        if (!thread_.joinable()) return;
        (void)!::write(stop_[1], "x", 1);
        thread_.join();
    }

    // Waits until one of `fds` has something (their revents say what); false once the server stops.
    bool WaitFor(std::span<pollfd> fds) {
        pollfd all[4] = {{stop_[0], POLLIN, 0}};
        if (fds.size() >= std::size(all)) throw std::logic_error("too many descriptors to wait for");
        for (size_t i = 0; i < fds.size(); ++i) all[i + 1] = fds[i];
        while (::poll(all, nfds_t(fds.size() + 1), -1) < 0) continue;  // a signal: wait again
        if (all[0].revents) return false;
        for (size_t i = 0; i < fds.size(); ++i) fds[i].revents = all[i + 1].revents;
        return true;
    }
    // The next connection; -1 once the server stops.
    int Accept() {
        for (;;) {
            pollfd p[1] = {{listen_, POLLIN, 0}};
            if (!WaitFor(p)) return -1;
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) return fd;
        }
    }

private:
    int listen_ = -1;
    int stop_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace test
