// A reader on 127.0.0.1 that a test scripts command by command, to send what no honest reader
// would. It receives as every receiver of the protocol does, with DecodeNext.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Protocol.h"

namespace test {

// A socket listening on 127.0.0.1 at a free port, which goes to `port`; throws when there is none.
inline int ListenOnLoopback(uint16_t &port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot listen on loopback");
    }
    port = ntohs(a.sin_port);
    return fd;
}

// A reader on 127.0.0.1 that answers each command with the status and data given for it.
class ScriptedReader {
public:
    using Responder = std::function<std::vector<uint8_t>(std::span<const uint8_t> request)>;

    ScriptedReader() {
        listen_ = ListenOnLoopback(port_);
        if (::pipe(stop_) != 0) throw std::runtime_error("pipe");
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedReader() {
        (void)!::write(stop_[1], "x", 1);
        thread_.join();
        ::close(listen_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    // The reply payload (device status first) to every following request of `command`; an empty
    // one leaves them unanswered.
    void Answer(uint8_t command, std::vector<uint8_t> payload) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[command] = std::move(payload);
    }
    // Answers each following request of `command` with what `respond` makes of its payload (an
    // empty answer leaves it unanswered).
    void Respond(uint8_t command, Responder respond) {
        std::lock_guard<std::mutex> lock(mutex_);
        responders_[command] = std::move(respond);
    }
    // The data after a device status of 0 for every request that has no answer of its own (the
    // link test and the version excepted, so that the link opens).
    void AnswerEvery(std::vector<uint8_t> data) {
        std::lock_guard<std::mutex> lock(mutex_);
        every_ = std::move(data);
    }
    std::vector<uint8_t> Commands() {
        std::lock_guard<std::mutex> lock(mutex_);
        return commands_;
    }

private:
    void Serve() {
        int fd = -1;
        std::vector<uint8_t> in;
        for (;;) {
            pollfd fds[2] = {{stop_[0], POLLIN, 0}, {fd < 0 ? listen_ : fd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[0].revents) break;
            if (fd < 0) {
                fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                continue;
            }
            uint8_t buf[4096];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(fd);
                fd = -1;
                in.clear();
                continue;
            }
            in.insert(in.end(), buf, buf + n);
            for (;;) {
                const proto::DecodeResult r = proto::DecodeNext(in);
                if (r.status == proto::DecodeStatus::kNeedMore) break;
                if (r.status == proto::DecodeStatus::kOk) Reply(fd, r.frame.sequence, r.frame.command, r.frame.payload);
                in.erase(in.begin(), in.begin() + std::ptrdiff_t(r.consumed));
            }
        }
        if (fd >= 0) ::close(fd);
    }
    void Reply(int fd, uint8_t sequence, uint8_t command, std::span<const uint8_t> request) {
        std::vector<uint8_t> payload{proto::kDevOk};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            commands_.push_back(command);
            if (command == proto::kCmdFirmwareVersion) payload.insert(payload.end(), {1, 0, 0, 0});
            else if (auto it = answers_.find(command); it != answers_.end()) payload = it->second;
            else if (auto r = responders_.find(command); r != responders_.end()) payload = r->second(request);
            else if (every_ && command != proto::kCmdLinkTest) payload.insert(payload.end(), every_->begin(), every_->end());
        }
        if (payload.empty()) return;
        std::vector<uint8_t> frame;
        if (!proto::Encode(1, sequence, uint8_t(command | proto::kReplyFlag), payload, frame)) return;
        (void)!::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    }

    int listen_ = -1;
    int stop_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::map<uint8_t, std::vector<uint8_t>> answers_;
    std::map<uint8_t, Responder> responders_;
    std::optional<std::vector<uint8_t>> every_;
    std::vector<uint8_t> commands_;
    std::thread thread_;
};

}  // namespace test
