#include "Link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rdr {

namespace {

constexpr int kDefaultTcpPort = 4001;
// Stale input thrown away before a request; a peer that sends more than this without pause is
// babbling, and the reply scan copes with the rest.
constexpr size_t kMaxDrain = 1 << 20;

int64_t NowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// The rate at which a reply over TCP is allowed to come in once it has begun.
constexpr uint32_t kTcpPaceBaud = 4800;

// Microseconds `bytes` bytes take at `baud` (8N1: ten bits each).
int64_t UsAt(uint32_t baud, size_t bytes) { return int64_t(bytes) * 10 * 1000000 / baud; }

// Milliseconds left until `deadline` (microseconds), rounded up so that a wait never ends early.
int LeftMs(int64_t deadline) {
    const int64_t left = deadline - NowUs();
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

const char *ConnectReason(int err) {
    switch (err) {
    case ECONNREFUSED: return "connection refused";
    case ETIMEDOUT: return "no answer from the host within the time-out";
    case ENETUNREACH: return "network unreachable";
    case EHOSTUNREACH: return "host unreachable";
    case EADDRNOTAVAIL: return "address not available";
    default: return std::strerror(err);
    }
}

const char *DeviceReason(int err) {
    switch (err) {
    case EACCES:
    case EPERM: return "permission denied on the device";
    case EBUSY:
    case EWOULDBLOCK: return "device busy";
    case ENOENT:
    case ENODEV:
    case ENXIO: return "no such device";
    default: return std::strerror(err);
    }
}

// A failure while the link is up: the peer went away or the device broke.
const char *IoReason(int err, bool socket) {
    switch (err) {
    case 0: return socket ? "the reader closed the connection" : "the device was closed";
    case EPIPE:
    case ECONNRESET: return "the reader closed the connection";
    case EIO: return "the device went away";
    default: return std::strerror(err);
    }
}

speed_t SpeedOf(uint32_t baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

bool IsLoopback(const sockaddr *sa) {
    if (sa->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in *>(sa)->sin_addr.s_addr) >> 24) == 127;
    return false;
}

}  // namespace

int64_t NowMs() { return NowUs() / 1000; }

Link::Link(int fd, bool socket, std::string name, uint32_t baud)
    : fd_(fd), socket_(socket), name_(std::move(name)), baud_(baud) {}

int64_t Link::LineUs(size_t bytes) const { return baud_ ? UsAt(baud_, bytes) : 0; }

Link::~Link() {
    if (fd_ >= 0) close(fd_);
}

ReaderStatus Link::OpenTcp(const char *text, int timeoutMs, bool loopbackOnly, std::unique_ptr<Link> &link,
                           std::string &why) {
    std::string host = text ? text : "";
    std::string port = std::to_string(kDefaultTcpPort);
    if (!host.empty() && host[0] == '[') {  // [v6 address]:port
        const size_t close = host.find(']');
        if (close == std::string::npos) return why = "bad address", READER_ERR_ARGUMENT;
        if (close + 1 < host.size()) {
            if (host[close + 1] != ':') return why = "bad address", READER_ERR_ARGUMENT;
            port = host.substr(close + 2);
        }
        host = host.substr(1, close - 1);
    } else if (const size_t colon = host.find(':'); colon != std::string::npos && host.find(':', colon + 1) == std::string::npos) {
        port = host.substr(colon + 1);
        host.resize(colon);
    }
    char *end = nullptr;
    const long portNumber = std::strtol(port.c_str(), &end, 10);
    if (host.empty()) return why = "no address given", READER_ERR_ARGUMENT;
    if (port.empty() || *end != '\0' || portNumber < 1 || portNumber > 65535)
        return why = "bad port '" + port + "'", READER_ERR_ARGUMENT;

    // Only numeric addresses: a name look-up has no time limit of its own and may wait on the
    // network far longer than the time-out (and would reach out of the machine under
    // READER_LOOPBACK_ONLY). "localhost" is the one name known.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    if (host == "localhost") host = "127.0.0.1";
    addrinfo *found = nullptr;
    const int gai = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (gai != 0) {
        if (loopbackOnly) return why = host + " refused: only loopback addresses are allowed (READER_LOOPBACK_ONLY)",
                                 READER_ERR_REFUSED;
        return why = host + ": not a numeric address (host names are not looked up)", READER_ERR_ARGUMENT;
    }
    const std::string name = host + ":" + port;
    ReaderStatus status = READER_ERR_OPEN;
    why = name + ": no address";
    const int64_t deadline = NowUs() + int64_t(timeoutMs) * 1000;
    for (addrinfo *ai = found; ai; ai = ai->ai_next) {
        if (loopbackOnly && !IsLoopback(ai->ai_addr)) {
            why = name + " refused: only addresses in 127.0.0.0/8 are allowed (READER_LOOPBACK_ONLY)";
            status = READER_ERR_REFUSED;
            continue;
        }
        const int fd = socket(ai->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            why = name + ": " + std::strerror(errno);
            continue;
        }
        int err = 0;
        if (connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                int r;
                do r = poll(&p, 1, LeftMs(deadline));
                while (r < 0 && errno == EINTR);
                socklen_t len = sizeof err;
                if (r == 0) err = ETIMEDOUT;
                else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            }
        }
        if (err != 0) {
            close(fd);
            why = name + ": " + ConnectReason(err);
            status = READER_ERR_OPEN;
            continue;
        }
        // Requests are small and answered at once: never let Nagle hold them back.
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        link.reset(new Link(fd, true, name));
        link->address_ = text;
        link->loopbackOnly_ = loopbackOnly;
        freeaddrinfo(found);
        return READER_OK;
    }
    freeaddrinfo(found);
    return status;
}

ReaderStatus Link::Reconnect(int timeoutMs, std::string &why) {
    if (!socket_) return why = "a serial link cannot connect anew", READER_ERR_IO;
    std::unique_ptr<Link> fresh;
    if (const ReaderStatus s = OpenTcp(address_.c_str(), timeoutMs, loopbackOnly_, fresh, why)) return s;
    std::swap(fd_, fresh->fd_);
    rx_.Clear();
    stalled_ = false;
    return READER_OK;
}

ReaderStatus Link::OpenSerial(const std::string &path, uint32_t baud, std::unique_ptr<Link> &link, std::string &why) {
    const speed_t speed = SpeedOf(baud);
    if (speed == B0) return why = "unsupported serial rate " + std::to_string(baud), READER_ERR_ARGUMENT;
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return why = path + ": " + DeviceReason(errno), READER_ERR_OPEN;
    auto fail = [&](const char *reason) {
        why = path + ": " + reason;
        close(fd);
        return ReaderStatus(READER_ERR_OPEN);
    };
    if (!isatty(fd)) return fail("not a serial device");
    // One program at a time on a line.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? "device busy" : std::strerror(errno));
    termios t;
    if (tcgetattr(fd, &t) != 0) return fail(std::strerror(errno));
    cfmakeraw(&t);
    t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    // With VMIN 0 a tty read returns 0 when nothing is there; with 1 and O_NONBLOCK it says EAGAIN,
    // so that 0 keeps meaning the far end is gone.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    if (tcsetattr(fd, TCSANOW, &t) != 0) return fail(std::strerror(errno));
    tcflush(fd, TCIOFLUSH);
    link.reset(new Link(fd, false, path, baud));
    return READER_OK;
}

ReaderStatus Link::ReadSome(const char *&why) {
    for (;;) {
        const std::span<uint8_t> room = rx_.Room();
        const ssize_t n = read(fd_, room.data(), room.size());
        if (n > 0) {
            rx_.Added(size_t(n));
            return READER_OK;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return READER_OK;
        why = IoReason(n == 0 ? 0 : errno, socket_);
        return READER_ERR_IO;
    }
}

ReaderStatus Link::Drain(uint8_t station, int64_t deadline, bool &answered, const char *&why) {
    // Whatever arrived since the last exchange (a reply that came too late, noise) is not ours. After
    // a time-out, a late reply among it still shows that the reader is there again.
    size_t dropped = 0;
    rx_.Clear();
    while (dropped < kMaxDrain && NowUs() < deadline) {
        const std::span<uint8_t> room = rx_.Room();
        const ssize_t n = read(fd_, room.data(), room.size());
        if (n > 0) {
            dropped += size_t(n);
            if (stalled_) {
                // No request has command 0, so every reply found here is one to another request.
                rx_.Added(size_t(n));
                for (;;) {
                    const proto::ReplyScan scan = rx_.Scan(0, station, 0);
                    answered = answered || scan.otherReply;
                    if (scan.status == proto::ReplyStatus::kNeedMore) break;
                }
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        why = IoReason(n == 0 ? 0 : errno, socket_);
        return READER_ERR_IO;
    }
    rx_.Clear();
    return READER_OK;
}

ReaderStatus Link::Write(const uint8_t *data, size_t size, int64_t deadline, const char *&why) {
    while (size > 0) {
        const ssize_t n = socket_ ? send(fd_, data, size, MSG_NOSIGNAL) : write(fd_, data, size);
        if (n > 0) {
            data += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            const int left = LeftMs(deadline);
            if (left == 0 || poll(&p, 1, left) == 0) {
                why = "could not send within the time-out";
                return READER_ERR_TIMEOUT;
            }
            continue;
        }
        why = IoReason(errno, socket_);
        return READER_ERR_IO;
    }
    return READER_OK;
}

ReaderStatus Link::Exchange(uint8_t station, uint8_t command, std::span<const uint8_t> request, int timeoutMs,
                            std::span<const uint8_t> &reply, uint8_t &device, const char *&why) {
    if (request.size() > proto::kMaxPayload) {
        why = "request too large";
        return READER_ERR_ARGUMENT;
    }
    const bool probing = stalled_;
    const int waitMs = probing ? std::min(timeoutMs, kProbeMs) : timeoutMs;
    const int64_t start = NowUs();
    bool answered = false;  // the reader sent something that decodes as a reply
    if (ReaderStatus s = Drain(station, start + int64_t(waitMs) * 1000, answered, why)) return s;
    if (answered) stalled_ = false;

    const uint8_t sequence = ++sequence_;
    const size_t size = proto::EncodeInto(station, sequence, command, request, tx_);
    // On a serial line the reply can only begin once the request is out, and takes its own time to
    // come in: the reply must begin within the wait, and may go on, while its bytes keep coming, up
    // to the time the largest frame takes on the line. Over TCP the reader may itself sit behind a
    // slow line (or send slowly), so a reply under way gets as long as the largest frame takes at
    // kTcpPaceBaud. Either way the wait ends at `limit`, whatever the peer sends.
    const int64_t sent = start + LineUs(size);
    const int64_t deadline = sent + int64_t(waitMs) * 1000;
    const int64_t limit = deadline + (baud_ ? LineUs(proto::kMaxFrame) : UsAt(kTcpPaceBaud, proto::kMaxFrame));
    const int64_t idleUs = std::min<int64_t>(int64_t(waitMs) * 1000, std::max<int64_t>(200000, LineUs(40)));
    if (ReaderStatus s = Write(tx_, size, deadline, why)) return s;

    proto::DecodeStatus dropped = proto::DecodeStatus::kOk;
    bool otherReply = false;
    int64_t lastBytes = -1;
    // Past the deadline only the frame then under way may finish: once anything is dropped after
    // it, a babbling peer gets no more time.
    bool overtime = true;
    bool more = false;
    for (;;) {
        const proto::ReplyScan scan = rx_.Scan(command, station, sequence);
        if (scan.consumed > 0 && lastBytes >= deadline) overtime = false;
        dropped = proto::Worse(dropped, scan.dropped);
        otherReply = otherReply || scan.otherReply;
        switch (scan.status) {
        case proto::ReplyStatus::kFound:
            reply = scan.payload;
            device = scan.device;
            stalled_ = false;
            return READER_OK;
        case proto::ReplyStatus::kWrongStation:
            stalled_ = false;
            why = "reply from another station";
            return READER_ERR_STATION;
        case proto::ReplyStatus::kNoStatus:
            stalled_ = false;
            why = "reply without a status byte";
            return READER_ERR_FRAME;
        case proto::ReplyStatus::kNeedMore: break;
        }
        const size_t used = rx_.Size();  // the start of a frame still to come
        int64_t until = deadline;
        if (overtime && used > 0 && lastBytes >= 0) until = std::max(deadline, std::min(limit, lastBytes + idleUs));
        const int left = LeftMs(until);
        if (left == 0) {
            // A reader that sent nothing of use gets only a short wait next time; one that answered
            // another request late is slow, not gone.
            stalled_ = !(otherReply || answered);
            switch (dropped) {
            case proto::DecodeStatus::kBadCrc: why = "no valid reply within the time-out (bad CRC)"; break;
            case proto::DecodeStatus::kTooLarge: why = "no valid reply within the time-out (reply too large)"; break;
            case proto::DecodeStatus::kBadStart:
            case proto::DecodeStatus::kCutShort:
            case proto::DecodeStatus::kBadLength: why = "no valid reply within the time-out (garbage received)"; break;
            default:
                why = used         ? "no whole reply within the time-out (reply cut short)"
                      : otherReply ? "no reply within the time-out (only replies to other requests)"
                      : probing    ? "no reply within the short wait after a time-out"
                                   : "no reply within the time-out";
            }
            return READER_ERR_TIMEOUT;
        }
        // A read that filled the buffer likely left more behind: read on without waiting.
        pollfd p{fd_, POLLIN, 0};
        const int r = more ? 1 : poll(&p, 1, left);
        if (r < 0 && errno != EINTR) {
            why = std::strerror(errno);
            return READER_ERR_IO;
        }
        more = false;
        if (r > 0) {
            const size_t before = rx_.Size();
            const size_t room = rx_.Room().size();
            if (ReaderStatus s = ReadSome(why)) return s;
            if (rx_.Size() > before) lastBytes = NowUs();
            more = rx_.Size() - before == room;
        }
    }
}

}  // namespace rdr
