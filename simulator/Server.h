// The simulated reader's server: moves frames between the device model and its links
// (one TCP client at a time on 127.0.0.1, and optionally a pseudo-terminal).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Protocol.h"
#include "ReaderModel.h"

namespace sim {

// Ways the reader can misbehave on request, for tests of the library.
enum class Fault {
    kNone,
    kStall,       // reads requests, never answers
    kByteWise,    // answers one byte at a time
    kTruncate,    // sends the first half of each reply, then nothing
    kBadCrc,      // answers with a damaged CRC
    kStation,     // answers as another station
    kOversize,    // answers with a count of 255 and about 4 KB of data, far more than any command returns
    kClose,       // sends half a reply, then drops the link
    kGarbage,     // answers with an endless flood of bytes that never form a frame
    kHugeLength,  // answers with headers claiming huge lengths, then nothing
    kLate,        // answers after --fault-delay-ms
    kStray,       // sends one start byte before each reply
    kPartial,     // sends a header broken off after its length before each reply
    kFlood,       // hides each reply in a flood of bytes full of start bytes and plausible lengths
};

// Parses a --fault name; false for an unknown one.
bool ParseFault(const std::string &name, Fault &fault);
// The names ParseFault knows, for the usage text.
const char *FaultNames();

struct ServerOptions {
    int port = 4001;             // 0: any free port
    std::string ptyPath;         // empty: no pseudo-terminal
    Fault fault = Fault::kNone;
    int faultCommand = -1;       // only replies to this command misbehave; -1 all
    int faultDelayMs = 500;      // how late kLate answers
    int resetDelayMs = 200;      // how long the reader is away after a reset
    bool followPort = false;     // after a reset, listen on the TCP port held in the parameter memory
};

// Called once per request addressed to this reader, with the model's answer, before it is sent.
using ReplySink = std::function<void(const proto::Frame &request, Reply &reply)>;

// Takes whole frames off the front of `in`, lets the model answer those addressed to it and hands
// each answer to `sink`; damaged bytes are skipped. Returns how many bytes were used up (a trailing
// incomplete frame stays). No I/O, so tests and fuzzing drive it directly.
size_t ServeBytes(ReaderModel &model, std::span<const uint8_t> in, const ReplySink &sink);

// Encodes a reply frame the way the reader sends it: its own station, the request's sequence number,
// the command with the reply flag, the status byte, then the data. False, with `out` unchanged, when
// the data do not fit one frame: an answer is never cut.
[[nodiscard]] bool EncodeReply(uint8_t station, uint8_t sequence, uint8_t command, const Reply &reply,
                               std::vector<uint8_t> &out);

class Server {
public:
    Server(ReaderModel &model, ServerOptions options);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Binds the TCP port and creates the pseudo-terminal; false with `error` set when that fails.
    bool Start(std::string &error);
    uint16_t Port() const { return port_; }
    const std::string &PtyPath() const { return options_.ptyPath; }

    // Serves until Stop. Call after a successful Start.
    void Run();
    // Makes Run return soon. Safe from a signal handler and from another thread.
    void Stop();

private:
    struct Link {
        int fd = -1;
        bool pty = false;
        bool flooding = false;
        uint64_t session = 0;  // changes whenever the link is closed or replaced
        size_t used = 0;
        std::vector<uint8_t> in;
    };

    bool OpenPty(std::string &error);
    // True when nothing is at the pty path, or only a link to a pseudo-terminal (one this program made).
    bool PtyPathFree(std::string &error) const;
    // A listening socket on 127.0.0.1:port (0: any free port); -1 with `error` set when that fails.
    static int Listen(uint16_t port, std::string &error);
    void FollowPort();
    void ClosePty();
    void CloseLink(Link &link);
    void OnReadable(Link &link);
    // Sends the reply to `request`, or, for a command the fault is set on, plays the fault.
    void Send(Link &link, const proto::Frame &request, Reply &reply);
    void SendFaulty(Link &link, const proto::Frame &request, Reply &reply);
    // The reply frame, or an error frame when the reply does not fit one; false when neither fits.
    static bool Encode(uint8_t station, const proto::Frame &request, const Reply &reply, std::vector<uint8_t> &frame);
    bool WriteAll(Link &link, const uint8_t *data, size_t size);
    void Flood(Link &link);
    std::vector<uint8_t> FloodBytes(size_t size);
    bool Faulty(uint8_t command) const;

    ReaderModel &model_;
    ServerOptions options_;
    uint16_t port_ = 0;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    int ptySlave_ = -1;  // held open so the master never sees a hang-up between clients
    std::string ptyName_;  // the pseudo-terminal the path links to now
    Link tcp_;
    Link pty_;
    bool dropLinks_ = false;
    int64_t rebootAtMs_ = -1;
    uint32_t garbageSeed_ = 12345;
};

}  // namespace sim
