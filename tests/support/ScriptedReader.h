// A reader on 127.0.0.1 that a test scripts command by command, to send what no honest reader
// would. It receives as every receiver of the protocol does, with DecodeNext.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "Loopback.h"
#include "Protocol.h"

namespace test {

// A reader on 127.0.0.1 that answers each command with the status and data given for it.
class ScriptedReader : public LoopbackServer {
public:
    using Responder = std::function<std::vector<uint8_t>(std::span<const uint8_t> request)>;

    ScriptedReader() { Start(); }
    ~ScriptedReader() override { Stop(); }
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
    // One connection at a time, as a reader has.
    void Serve() override {
        for (int fd; (fd = Accept()) >= 0;) {
            Talk(fd);
            ::close(fd);
        }
    }
    void Talk(int fd) {
        std::vector<uint8_t> in;
        for (pollfd p[1] = {{fd, POLLIN, 0}}; WaitFor(p);) {
            uint8_t buf[4096];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) return;
            in.insert(in.end(), buf, buf + n);
            for (;;) {
                const proto::DecodeResult r = proto::DecodeNext(in);
                if (r.status == proto::DecodeStatus::kNeedMore) break;
                if (r.status == proto::DecodeStatus::kOk) Reply(fd, r.frame.sequence, r.frame.command, r.frame.payload);
                in.erase(in.begin(), in.begin() + std::ptrdiff_t(r.consumed));
            }
        }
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

    std::mutex mutex_;
    std::map<uint8_t, std::vector<uint8_t>> answers_;
    std::map<uint8_t, Responder> responders_;
    std::optional<std::vector<uint8_t>> every_;
    std::vector<uint8_t> commands_;
};

}  // namespace test
