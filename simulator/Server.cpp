#include "Server.h"

#include "ParameterMemory.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

struct FaultName {
    const char *name;
    Fault fault;
};

constexpr FaultName kFaultNames[] = {
    {"none", Fault::kNone},         {"stall", Fault::kStall},       {"bytewise", Fault::kByteWise},
    {"truncate", Fault::kTruncate}, {"badcrc", Fault::kBadCrc},     {"station", Fault::kStation},
    {"oversize", Fault::kOversize}, {"close", Fault::kClose},       {"garbage", Fault::kGarbage},
    {"hugelength", Fault::kHugeLength}, {"late", Fault::kLate},       {"stray", Fault::kStray},
    {"partial", Fault::kPartial},   {"flood", Fault::kFlood},
};

int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SleepMs(int ms) {
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A link buffer holds two whole frames; a peer that sends more without a frame in it loses the excess.
constexpr size_t kLinkBuffer = 2 * proto::kMaxFrame;

}  // namespace

bool ParseFault(const std::string &name, Fault &fault) {
    for (const auto &f : kFaultNames)
        if (name == f.name) {
            fault = f.fault;
            return true;
        }
    return false;
}

const char *FaultNames() {
    return "stall, bytewise, truncate, badcrc, station, oversize, close, garbage, hugelength, late, stray, partial, flood";
}

bool EncodeReply(uint8_t station, uint8_t sequence, uint8_t command, const Reply &reply, std::vector<uint8_t> &out) {
    if (reply.data.size() + 1 > proto::kMaxPayload) return false;
    uint8_t payload[proto::kMaxPayload];
    payload[0] = reply.status;
    if (!reply.data.empty()) std::memcpy(payload + 1, reply.data.data(), reply.data.size());
    return proto::Encode(station, sequence, static_cast<uint8_t>(command | proto::kReplyFlag),
                         std::span<const uint8_t>(payload, reply.data.size() + 1), out);
}

size_t ServeBytes(ReaderModel &model, std::span<const uint8_t> in, const ReplySink &sink) {
    size_t pos = 0;
    while (pos < in.size()) {
        const proto::DecodeResult r = proto::DecodeNext(in.subspan(pos));
        if (r.status == proto::DecodeStatus::kNeedMore) break;
        pos += r.consumed;
        if (r.status != proto::DecodeStatus::kOk) continue;
        // Replies (of another reader on the line, say) and frames for other stations get no answer.
        if (r.frame.command & proto::kReplyFlag) continue;
        if (!model.Addressed(r.frame.station)) continue;
        Reply reply = model.Handle(r.frame.command, r.frame.payload);
        sink(r.frame, reply);
        // A reset takes the reader away: whatever else is queued goes unanswered.
        if (r.frame.command == proto::kCmdReset && reply.status == proto::kDevOk) break;
    }
    return pos;
}

Server::Server(ReaderModel &model, ServerOptions options) : model_(model), options_(std::move(options)) {
    tcp_.in.resize(kLinkBuffer);
    pty_.in.resize(kLinkBuffer);
    pty_.pty = true;
}

Server::~Server() {
    CloseLink(tcp_);
    // The path goes only while it is still the link to our pseudo-terminal.
    if (!options_.ptyPath.empty() && !ptyName_.empty()) {
        char target[256];
        const ssize_t n = readlink(options_.ptyPath.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, size_t(n)) == ptyName_) unlink(options_.ptyPath.c_str());
    }
    ClosePty();
    if (listenFd_ >= 0) close(listenFd_);
    for (int fd : stopPipe_)
        if (fd >= 0) close(fd);
}

bool Server::Start(std::string &error) {
    if (pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    listenFd_ = Listen(static_cast<uint16_t>(options_.port), error);
    if (listenFd_ < 0) return false;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    return options_.ptyPath.empty() || OpenPty(error);
}

bool Server::PtyPathFree(std::string &error) const {
    struct stat st {};
    if (lstat(options_.ptyPath.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        error = "pty path " + options_.ptyPath + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        char target[256];
        const ssize_t n = readlink(options_.ptyPath.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, size_t(n)).rfind("/dev/pts/", 0) == 0) return true;
    }
    error = "pty path " + options_.ptyPath + " exists and is not a pseudo-terminal link; not replaced";
    return false;
}

int Server::Listen(uint16_t port, std::string &error) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

void Server::FollowPort() {
    // Only ever on loopback; a port that cannot be had keeps the one the reader has.
    const auto &memory = model_.Get<ParameterModule>();
    const auto port = static_cast<uint16_t>(memory.At(para::kTcpPort) * 256 + memory.At(para::kTcpPort + 1));
    if (port == 0 || port == port_) return;
    std::string error;
    const int fd = Listen(port, error);
    if (fd < 0) {
        std::fprintf(stderr, "reader-sim: %s; staying on %u\n", error.c_str(), unsigned(port_));
        return;
    }
    close(listenFd_);
    listenFd_ = fd;
    port_ = port;
    std::fprintf(stderr, "reader-sim: now on 127.0.0.1:%u\n", unsigned(port_));
}

bool Server::OpenPty(std::string &error) {
    // A new pty replaces the old one (if any) only once it is ready and the path points at it, so that a
    // client that saw the old one go away finds the new one when it opens the path again.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        error = std::string("pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0) close(master);
        return false;
    }
    char name[128];
    const int slave = ptsname_r(master, name, sizeof name) == 0 ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (slave < 0) {
        error = std::string("pseudo-terminal: ") + std::strerror(errno);
        close(master);
        return false;
    }
    termios t;
    if (tcgetattr(slave, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    SetNonBlocking(master);
    // A file that someone else put at the path is not ours to replace; a link to an earlier
    // pseudo-terminal (ours, or one left by a reader-sim that was killed) is.
    if (!PtyPathFree(error)) {
        close(slave);
        close(master);
        return false;
    }
    // The new link is made under a unique name and renamed over the path in one step.
    std::string tmp = options_.ptyPath + ".new-XXXXXX";
    const int tmpFd = mkstemp(tmp.data());
    if (tmpFd >= 0) {
        close(tmpFd);
        unlink(tmp.c_str());
    }
    if (tmpFd < 0 || symlink(name, tmp.c_str()) != 0 || rename(tmp.c_str(), options_.ptyPath.c_str()) != 0) {
        error = "cannot link " + options_.ptyPath + ": " + std::strerror(errno);
        if (tmpFd >= 0) unlink(tmp.c_str());
        close(slave);
        close(master);
        return false;
    }
    ClosePty();
    ptyName_ = name;
    ptySlave_ = slave;
    pty_.fd = master;
    ++pty_.session;
    return true;
}

void Server::ClosePty() {
    CloseLink(pty_);
    if (ptySlave_ >= 0) close(ptySlave_);
    ptySlave_ = -1;
}

void Server::CloseLink(Link &link) {
    if (link.fd >= 0) close(link.fd);
    link.fd = -1;
    ++link.session;
    link.used = 0;
    link.flooding = false;
}

void Server::Stop() {
    const char c = 1;
    if (stopPipe_[1] >= 0) [[maybe_unused]] ssize_t n = write(stopPipe_[1], &c, 1);
}

bool Server::Faulty(uint8_t command) const {
    return options_.fault != Fault::kNone && (options_.faultCommand < 0 || options_.faultCommand == command);
}

void Server::Run() {
    for (;;) {
        pollfd fds[4];
        Link *links[4] = {};
        nfds_t n = 0;
        fds[n++] = {stopPipe_[0], POLLIN, 0};
        const bool rebooting = rebootAtMs_ >= 0;
        int listenAt = -1;
        if (!rebooting && tcp_.fd < 0) {
            listenAt = int(n);
            fds[n++] = {listenFd_, POLLIN, 0};
        }
        for (Link *l : {&tcp_, &pty_}) {
            if (l->fd < 0) continue;
            links[n] = l;
            fds[n++] = {l->fd, short(POLLIN | (l->flooding ? POLLOUT : 0)), 0};
        }
        int timeout = -1;
        if (rebooting) timeout = int(std::max<int64_t>(0, rebootAtMs_ - NowMs()));
        if (poll(fds, n, timeout) < 0) {
            if (errno == EINTR) continue;
            std::perror("reader-sim: poll");
            return;
        }
        if (fds[0].revents) return;
        if (rebooting && NowMs() >= rebootAtMs_) {
            rebootAtMs_ = -1;
            model_.Reboot();
            if (options_.followPort) FollowPort();
            std::string error;
            if (!options_.ptyPath.empty() && !OpenPty(error)) std::fprintf(stderr, "reader-sim: %s\n", error.c_str());
            continue;
        }
        if (listenAt >= 0 && (fds[listenAt].revents & POLLIN)) {
            const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                const int one = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                tcp_.fd = fd;
                tcp_.used = 0;
            }
        }
        for (nfds_t i = 1; i < n; ++i) {
            Link *l = links[i];
            if (!l || l->fd < 0 || !fds[i].revents) continue;
            if (fds[i].revents & POLLOUT) Flood(*l);
            if (l->fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) OnReadable(*l);
        }
        if (dropLinks_) {
            // The reader restarts: both links go down, and it comes back after a moment.
            dropLinks_ = false;
            // Bytes written to a pty master are lost when it closes before the client read them:
            // give the client a moment to take the reset's acknowledgement.
            // The bytes show up in the slave's queue a little after the write; wait until they are
            // gone again, or for a short while when they never showed (read before we looked).
            const int64_t since = NowMs();
            for (bool seen = false; ptySlave_ >= 0 && NowMs() < since + 200;) {
                int pending = 0;
                if (ioctl(ptySlave_, FIONREAD, &pending) != 0) break;
                if (pending > 0) seen = true;
                else if (seen || NowMs() >= since + 50) break;
                SleepMs(1);
            }
            CloseLink(tcp_);
            ClosePty();
            rebootAtMs_ = NowMs() + options_.resetDelayMs;
        }
    }
}

void Server::OnReadable(Link &link) {
    if (link.used == link.in.size()) link.used = 0;  // no frame in a full buffer: drop it
    const ssize_t got = read(link.fd, link.in.data() + link.used, link.in.size() - link.used);
    if (got <= 0) {
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
        // The client went away. A pty whose client closed stays open for the next one.
        if (!link.pty) CloseLink(link);
        return;
    }
    link.used += size_t(got);
    // A fault may drop or replace the link while its bytes are served: what is left then goes with it.
    const uint64_t session = link.session;
    const size_t consumed = ServeBytes(model_, std::span<const uint8_t>(link.in.data(), link.used),
                                       [&](const proto::Frame &request, Reply &reply) {
                                           if (link.session == session) Send(link, request, reply);
                                       });
    if (model_.TakeResetRequest()) dropLinks_ = true;
    if (link.session != session) return;
    std::memmove(link.in.data(), link.in.data() + consumed, link.used - consumed);
    link.used -= consumed;
}

void Server::Send(Link &link, const proto::Frame &request, Reply &reply) {
    if (Faulty(request.command)) {
        SendFaulty(link, request, reply);
        return;
    }
    std::vector<uint8_t> frame;
    if (Encode(model_.ReaderNumber(), request, reply, frame)) WriteAll(link, frame.data(), frame.size());
}

bool Server::Encode(uint8_t station, const proto::Frame &request, const Reply &reply, std::vector<uint8_t> &frame) {
    if (EncodeReply(station, request.sequence, request.command, reply, frame)) return true;
    // A module answered more than one frame holds: say so, and answer an error rather than a cut reply.
    std::fprintf(stderr, "reader-sim: the answer to %s (%zu bytes) does not fit one frame; answered error 0x%02X\n",
                 proto::CommandName(request.command), reply.data.size(), unsigned(proto::kDevReplyTooLarge));
    return EncodeReply(station, request.sequence, request.command, Status(proto::kDevReplyTooLarge), frame);
}

void Server::SendFaulty(Link &link, const proto::Frame &request, Reply &reply) {
    const Fault fault = options_.fault;
    uint8_t station = model_.ReaderNumber();
    if (fault == Fault::kStall) return;
    if (fault == Fault::kGarbage) {
        link.flooding = true;
        Flood(link);
        return;
    }
    if (fault == Fault::kStation) station = static_cast<uint8_t>(station + 1);
    if (fault == Fault::kOversize) {
        if (reply.data.empty()) reply.data.push_back(0);
        reply.data[0] = 0xFF;
        reply.data.resize(std::max<size_t>(reply.data.size(), 4000), 0x5A);
    }
    const uint8_t cmd = uint8_t(request.command | proto::kReplyFlag);
    if (fault == Fault::kHugeLength) {
        // A header beyond any frame, then one that claims a long frame and never ends.
        uint8_t bytes[76] = {proto::kStartByte, station, request.sequence, 0xFF, 0xFF, cmd,
                             proto::kStartByte, station, request.sequence, 0x10, 0x00, cmd};
        WriteAll(link, bytes, sizeof bytes);
        return;
    }
    std::vector<uint8_t> frame;
    if (!Encode(station, request, reply, frame)) return;
    switch (fault) {
    case Fault::kBadCrc: frame.back() ^= 0x5A; break;
    case Fault::kTruncate: frame.resize(frame.size() / 2); break;
    case Fault::kLate: SleepMs(options_.faultDelayMs); break;
    case Fault::kStray: frame.insert(frame.begin(), proto::kStartByte); break;
    case Fault::kPartial: {
        // A header whose length is plausible, broken off before its frame.
        const uint8_t head[] = {proto::kStartByte, station, uint8_t(request.sequence + 1), 0x00, 0x40, cmd};
        frame.insert(frame.begin(), std::begin(head), std::end(head));
        break;
    }
    case Fault::kFlood: {
        std::vector<uint8_t> flood = FloodBytes(3000);
        flood.insert(flood.end(), frame.begin(), frame.end());
        const std::vector<uint8_t> after = FloodBytes(3000);
        flood.insert(flood.end(), after.begin(), after.end());
        frame.swap(flood);
        break;
    }
    case Fault::kByteWise:
        for (size_t i = 0; i < frame.size(); ++i) {
            if (!WriteAll(link, &frame[i], 1)) return;
            SleepMs(1);
        }
        return;
    case Fault::kClose:
        WriteAll(link, frame.data(), frame.size() / 2);
        if (link.pty) {
            // The pty goes away and a new one takes its path, as after unplugging a cable.
            std::string error;
            if (!OpenPty(error)) {
                std::fprintf(stderr, "reader-sim: %s\n", error.c_str());
                ClosePty();
            }
        } else {
            CloseLink(link);
        }
        return;
    default: break;
    }
    WriteAll(link, frame.data(), frame.size());
}

std::vector<uint8_t> Server::FloodBytes(size_t size) {
    // Start bytes with lengths that a frame could have, the rest noise: every candidate is broken.
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) {
        garbageSeed_ = garbageSeed_ * 1103515245u + 12345u;
        out[i] = static_cast<uint8_t>(garbageSeed_ >> 16);
        if (i % 16 == 0) out[i] = proto::kStartByte;
        if (i % 16 == 3) out[i] = 0x00;  // length high byte: at most 255 bytes
    }
    return out;
}

bool Server::WriteAll(Link &link, const uint8_t *data, size_t size) {
    const int64_t giveUp = NowMs() + 2000;
    while (size > 0) {
        const ssize_t n = link.pty ? write(link.fd, data, size) : send(link.fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && NowMs() < giveUp) {
            pollfd p{link.fd, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        // A client that does not read, or is gone, loses the rest of the reply.
        if (!link.pty && !(n < 0 && errno == EAGAIN)) CloseLink(link);
        return false;
    }
    return true;
}

void Server::Flood(Link &link) {
    // Bytes that never form a frame: each start byte is followed by a length beyond any frame.
    uint8_t chunk[16384];
    for (size_t i = 0; i < sizeof chunk; ++i) {
        garbageSeed_ = garbageSeed_ * 1103515245u + 12345u;
        chunk[i] = static_cast<uint8_t>(garbageSeed_ >> 16);
        if (i >= 3 && chunk[i - 3] == proto::kStartByte) chunk[i] = 0xFF;
    }
    // No start byte whose length would fall into the next chunk.
    for (size_t i = sizeof chunk - 3; i < sizeof chunk; ++i)
        if (chunk[i] == proto::kStartByte) chunk[i] = 0;
    for (int round = 0; round < 64; ++round) {
        const ssize_t n = link.pty ? write(link.fd, chunk, sizeof chunk) : send(link.fd, chunk, sizeof chunk, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR && !link.pty) CloseLink(link);
            return;
        }
    }
}

}  // namespace sim
