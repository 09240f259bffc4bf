// Wire protocol between the library and a reader: framing, CRC and command codes.
// Shared by the library and the simulated reader; see PROTOCOL.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace proto {

constexpr uint8_t kStartByte = 0xA5;
constexpr uint8_t kAnyStation = 0xFF;
constexpr size_t kHeaderSize = 6;                    // start, station, sequence, length (2), command
constexpr size_t kCrcSize = 2;
constexpr size_t kOverhead = kHeaderSize + kCrcSize; // bytes a frame adds to its payload
constexpr size_t kMaxPayload = 4096;
constexpr size_t kMaxFrame = kMaxPayload + kOverhead;
constexpr uint8_t kReplyFlag = 0x80;                 // set in the command byte of every reply

// Command codes. A reply carries the request's code with kReplyFlag set; its payload
// starts with a device status byte (0 = done).
enum Command : uint8_t {
    kCmdLinkTest = 0x01,
    kCmdFirmwareVersion = 0x02,
    kCmdSetBaudRate = 0x03,
    kCmdReset = 0x04,

    kCmdIdentifySingle = 0x10,
    kCmdIdentifyMultiple = 0x11,
    kCmdIdentifySingleVar = 0x12,
    kCmdIdentifyMultipleVar = 0x13,

    kCmdGetParameter = 0x20,
    kCmdSetParameter = 0x21,

    kCmdGen2Read = 0x30,
    kCmdGen2Write = 0x31,
    kCmdGen2ContentList = 0x32,
    kCmdGen2InitEpcLength = 0x33,

    // Gen2 security: 0x34..0x3F
    kCmdGen2SetAccessPassword = 0x34,
    kCmdGen2GetAccessPassword = 0x35,
    kCmdGen2SetKillPassword = 0x36,
    kCmdGen2GetKillPassword = 0x37,
    kCmdGen2Kill = 0x38,
    kCmdGen2ChangeEas = 0x39,
    kCmdGen2Lock = 0x3A,
    kCmdGen2EasAlarm = 0x3B,

    // ISO 18000-6B memory: 0x40..0x4F
    kCmdIsoRead = 0x40,
    kCmdIsoWrite = 0x41,
    kCmdIsoLock = 0x42,

    // Off-line records, relays, clock: 0x50..0x5F
    kCmdSetOffLineEnable = 0x50,
    kCmdReadOffLine = 0x51,
    kCmdForgetOffLine = 0x52,
    kCmdSetRelays = 0x53,
    kCmdGetRelays = 0x54,
    kCmdSetClock = 0x55,
    kCmdGetClock = 0x56,

    // ID-match list: 0x60..0x6F
    kCmdIdentifyOne = 0x60,        // the first tag of a type in the field, its ID alone
    kCmdIdmDownloadBegin = 0x61,   // a paged download: begin, parts, end
    kCmdIdmDownloadPart = 0x62,
    kCmdIdmDownloadEnd = 0x63,
    kCmdIdmUploadPage = 0x64,      // one page of the reader's list
};

// Device status codes, the first payload byte of a reply.
enum DeviceStatus : uint8_t {
    kDevOk = 0x00,
    kDevUnknownCommand = 0x01,
    kDevBadRequest = 0x02,     // payload of the wrong size or a value out of range
    kDevNoTag = 0x03,          // no tag in the field
    kDevMemoryRange = 0x04,    // address range outside a memory area
    kDevAccessDenied = 0x05,   // wrong password or locked memory
    kDevBusy = 0x06,
    kDevReplyTooLarge = 0x07,  // the answer would not fit one frame; nothing was sent in its place
};

uint16_t Crc16(std::span<const uint8_t> data, uint16_t crc = 0xFFFF);

struct Frame {
    uint8_t station = kAnyStation;
    uint8_t sequence = 0;  // a reply carries the sequence number of the request it answers
    uint8_t command = 0;
    std::span<const uint8_t> payload;  // points into the decoded buffer
};

enum class DecodeStatus {
    kOk,         // a whole frame was decoded; `consumed` bytes belong to it
    kNeedMore,   // the bytes so far are a valid prefix; wait for more
    kBadStart,   // first byte is not a start byte; drop `consumed` bytes to resync
    kTooLarge,   // header claims more than kMaxPayload; drop `consumed` bytes
    kBadLength,  // header claims an empty frame (no command); drop `consumed` bytes
    kBadCrc,     // CRC mismatch; drop `consumed` bytes (the start byte) to resync
    kCutShort,   // an incomplete frame with a whole valid frame after it; drop `consumed` bytes
};

struct DecodeResult {
    DecodeStatus status = DecodeStatus::kNeedMore;
    size_t consumed = 0;
    Frame frame;
};

// Looks for one frame at the start of `buf`. Never reads past `buf` and never allocates.
DecodeResult Decode(std::span<const uint8_t> buf);

// Decode with resynchronisation: a frame still incomplete at the start of `buf` is given up
// (kCutShort) when a whole frame with a good CRC starts at a later start byte, so that a stray
// start byte or a broken-off header cannot hide the frames behind it. Receivers use this one.
DecodeResult DecodeNext(std::span<const uint8_t> buf);

// Appends one encoded frame to `out`. False, with `out` unchanged, when the payload exceeds
// kMaxPayload: a payload is never cut to fit.
[[nodiscard]] bool Encode(uint8_t station, uint8_t sequence, uint8_t command, std::span<const uint8_t> payload,
                          std::vector<uint8_t> &out);

// Encodes into a caller's buffer of at least payload.size() + kOverhead bytes; returns the frame
// size, or 0 (nothing written) when the payload exceeds kMaxPayload.
[[nodiscard]] size_t EncodeInto(uint8_t station, uint8_t sequence, uint8_t command, std::span<const uint8_t> payload,
                                uint8_t *out);

const char *DecodeStatusText(DecodeStatus s);

// What a reader sent back to one request, found among whatever else arrived.
enum class ReplyStatus {
    kFound,         // the reply; `payload` and `device` are set
    kNeedMore,      // no whole reply yet; `consumed` bytes can be dropped
    kWrongStation,  // a reply from another station than the one addressed
    kNoStatus,      // a reply without its device status byte
};

struct ReplyScan {
    ReplyStatus status = ReplyStatus::kNeedMore;
    size_t consumed = 0;                    // bytes of `buf` used up, the reply included
    uint8_t station = 0;                    // station of the frame found
    uint8_t device = kDevOk;                // device status byte of the reply
    std::span<const uint8_t> payload;       // reply payload after the status byte
    DecodeStatus dropped = DecodeStatus::kOk;  // the most telling kind of damaged data skipped (see Worse)
    bool otherReply = false;                // a reply to another request was skipped (one that came too late)
};

// Of two kinds of damaged data, the one that better explains a missing reply: a length beyond any
// frame, then a bad CRC, then an empty frame, then a frame cut short, then stray bytes.
DecodeStatus Worse(DecodeStatus a, DecodeStatus b);

// Scans `buf` for the reply to the request `command` with `sequence` sent to `station`. Garbage and
// damaged frames are skipped (with resynchronisation, see DecodeNext); so are frames that are not
// replies (no kReplyFlag) and replies to any other request: another command, or the same command
// with another sequence number (a late reply to an earlier request). With station kAnyStation a
// reply from any station is taken. Pure: never reads past `buf`, never allocates.
ReplyScan FindReply(std::span<const uint8_t> buf, uint8_t command, uint8_t station, uint8_t sequence);

// The receive buffer of a link, scanned as bytes come in: Scan gives what FindReply would give on
// all the bytes kept, but remembers what it learnt about each start byte, so that each received byte
// is looked at a bounded number of times whatever the peer sends (a frame still to come at the front
// is not scanned again with each read). Not copyable: large, and a reply points into it.
class Receiver {
public:
    static constexpr size_t kCapacity = 2 * kMaxFrame;  // a frame behind a damaged one still fits

    Receiver();
    Receiver(const Receiver &) = delete;
    Receiver &operator=(const Receiver &) = delete;

    // Where the next bytes go; never empty after a Scan that needed more.
    std::span<uint8_t> Room();
    // `n` bytes were written at the start of Room().
    void Added(size_t n);
    // FindReply over the bytes kept; what it used up is dropped. A payload found points into this
    // buffer, valid until the next Added or Clear.
    ReplyScan Scan(uint8_t command, uint8_t station, uint8_t sequence);
    void Clear();
    size_t Size() const { return end_ - head_; }  // bytes kept
    // Bytes looked at so far, each time one is (for tests of the bound).
    uint64_t Examined() const { return examined_; }

private:
    DecodeResult DecodeAt(size_t at);
    void Check(size_t at);
    void Wait(size_t at, size_t need);
    bool GoodCrc(size_t at, size_t total);
    void Compact();

    static constexpr uint16_t kNone = 0xFFFF;
    uint8_t buf_[kCapacity];
    size_t head_ = 0;     // first byte not used up
    size_t end_ = 0;      // end of the bytes received
    size_t crcEnd_ = 0;   // crc_ is known up to here
    size_t maxNeed_ = 0;  // highest list in waitFirst_ that may be in use
    size_t okHead_ = 0, okEnd_ = 0;
    uint64_t examined_ = 0;
    uint16_t crc_[kCapacity + 1];        // crc_[i]: CRC from zero over buf_[0, i), to cut out any span's CRC
    uint16_t waitFirst_[kCapacity + 1];  // start bytes by the end of the buffer they wait for
    uint16_t waitNext_[kCapacity];
    uint16_t ok_[kCapacity];             // start bytes of whole good frames, from okHead_ on
};

// A short name of a command code for traces, "command 0xNN" for unknown ones (static storage).
const char *CommandName(uint8_t command);

}  // namespace proto
