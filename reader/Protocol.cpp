#include "Protocol.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace proto {

namespace {

constexpr std::array<uint16_t, 256> MakeCrcTable() {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i << 8);
        for (int b = 0; b < 8; ++b) c = (c & 0x8000) ? static_cast<uint16_t>((c << 1) ^ 0x1021) : static_cast<uint16_t>(c << 1);
        t[i] = c;
    }
    return t;
}

constexpr auto kCrcTable = MakeCrcTable();

uint16_t CrcStep(uint16_t crc, uint8_t b) { return static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ b) & 0xFF]); }

// x^(8n) modulo the CRC polynomial: what n zero bytes do to a CRC register.
constexpr std::array<uint16_t, kMaxFrame + 1> MakeShiftTable() {
    std::array<uint16_t, kMaxFrame + 1> t{};
    uint16_t c = 1;
    for (size_t n = 0; n <= kMaxFrame; ++n) {
        t[n] = c;
        c = static_cast<uint16_t>((c << 8) ^ kCrcTable[c >> 8]);
    }
    return t;
}

constexpr auto kShift = MakeShiftTable();

// a * b modulo the CRC polynomial.
uint16_t MulMod(uint16_t a, uint16_t b) {
    uint16_t r = 0;
    for (int k = 15; k >= 0; --k) {
        r = static_cast<uint16_t>((r << 1) ^ ((r & 0x8000) ? 0x1021 : 0));
        if ((a >> k) & 1) r ^= b;
    }
    return r;
}

// The length field of the header that starts at `head`: the command and payload bytes.
size_t LengthField(const uint8_t *head) { return (size_t(head[3]) << 8) | head[4]; }

bool LengthFits(size_t len) { return len != 0 && len - 1 <= kMaxPayload; }

// A length that no frame has: the start byte before it is passed over.
bool RefusedLength(size_t len, DecodeResult &r) {
    if (LengthFits(len)) return false;
    r.status = len == 0 ? DecodeStatus::kBadLength : DecodeStatus::kTooLarge;
    r.consumed = 1;
    return true;
}

// The frame at the front of the `size` bytes at `p`, or why there is none yet; `goodCrc(total)`
// judges the CRC of a whole frame of `total` bytes there.
template <class GoodCrc> DecodeResult DecodeFront(const uint8_t *p, size_t size, GoodCrc goodCrc) {
    DecodeResult r;
    if (size == 0) return r;
    if (p[0] != kStartByte) {
        const void *hit = std::memchr(p + 1, kStartByte, size - 1);
        r.status = DecodeStatus::kBadStart;
        r.consumed = hit ? size_t(static_cast<const uint8_t *>(hit) - p) : size;
        return r;
    }
    if (size < kHeaderSize - 1) return r;
    const size_t len = LengthField(p);
    if (RefusedLength(len, r)) return r;
    const size_t total = kHeaderSize - 1 + len + kCrcSize;
    if (size < total) return r;
    if (!goodCrc(total)) {
        r.status = DecodeStatus::kBadCrc;
        r.consumed = 1;
        return r;
    }
    r.status = DecodeStatus::kOk;
    r.consumed = total;
    r.frame.station = p[1];
    r.frame.sequence = p[2];
    r.frame.command = p[5];
    r.frame.payload = std::span<const uint8_t>(p + kHeaderSize, len - 1);
    return r;
}

}  // namespace

// CRC-16/CCITT-FALSE (poly 0x1021, init 0xFFFF).
uint16_t Crc16(std::span<const uint8_t> data, uint16_t crc) {
    for (uint8_t b : data) crc = CrcStep(crc, b);
    return crc;
}

DecodeResult Decode(std::span<const uint8_t> buf) {
    return DecodeFront(buf.data(), buf.size(), [buf](size_t total) {
        const size_t body = total - kCrcSize;  // start byte to the end of the payload
        return Crc16(buf.subspan(1, body - 1)) == static_cast<uint16_t>((buf[body] << 8) | buf[body + 1]);
    });
}

DecodeResult DecodeNext(std::span<const uint8_t> buf) {
    DecodeResult r = Decode(buf);
    if (r.status != DecodeStatus::kNeedMore || buf.empty()) return r;
    // The bytes so far may start a frame, or may be a stray start byte or a header broken off. A
    // whole frame further on settles it: a sender does not start a frame inside another.
    for (size_t at = 1; at < buf.size(); ++at) {
        if (buf[at] != kStartByte) continue;
        if (Decode(buf.subspan(at)).status == DecodeStatus::kOk) {
            DecodeResult cut;
            cut.status = DecodeStatus::kCutShort;
            cut.consumed = at;
            return cut;
        }
    }
    return r;
}

size_t EncodeInto(uint8_t station, uint8_t sequence, uint8_t command, std::span<const uint8_t> payload, uint8_t *out) {
    if (payload.size() > kMaxPayload) return 0;
    const size_t len = payload.size() + 1;
    out[0] = kStartByte;
    out[1] = station;
    out[2] = sequence;
    out[3] = static_cast<uint8_t>(len >> 8);
    out[4] = static_cast<uint8_t>(len);
    out[5] = command;
    if (!payload.empty()) std::memcpy(out + kHeaderSize, payload.data(), payload.size());
    const size_t body = kHeaderSize + payload.size();
    const uint16_t crc = Crc16(std::span<const uint8_t>(out + 1, body - 1));
    out[body] = static_cast<uint8_t>(crc >> 8);
    out[body + 1] = static_cast<uint8_t>(crc);
    return body + kCrcSize;
}

bool Encode(uint8_t station, uint8_t sequence, uint8_t command, std::span<const uint8_t> payload,
            std::vector<uint8_t> &out) {
    if (payload.size() > kMaxPayload) return false;
    const size_t at = out.size();
    out.resize(at + payload.size() + kOverhead);
    return EncodeInto(station, sequence, command, payload, out.data() + at) != 0;
}

const char *DecodeStatusText(DecodeStatus s) {
    switch (s) {
    case DecodeStatus::kOk: return "ok";
    case DecodeStatus::kNeedMore: return "incomplete frame";
    case DecodeStatus::kBadStart: return "garbage before the start byte";
    case DecodeStatus::kTooLarge: return "reply too large";
    case DecodeStatus::kBadLength: return "empty frame";
    case DecodeStatus::kBadCrc: return "bad CRC";
    case DecodeStatus::kCutShort: return "frame cut short";
    }
    return "?";
}

DecodeStatus Worse(DecodeStatus a, DecodeStatus b) {
    auto rank = [](DecodeStatus s) {
        switch (s) {
        case DecodeStatus::kTooLarge: return 5;
        case DecodeStatus::kBadCrc: return 4;
        case DecodeStatus::kBadLength: return 3;
        case DecodeStatus::kCutShort: return 2;
        case DecodeStatus::kBadStart: return 1;
        default: return 0;
        }
    };
    return rank(b) > rank(a) ? b : a;
}

// Takes one decoded frame into `scan`: a damaged one counts as dropped, one that is no reply or
// the reply to another request is passed over. True when it is the reply awaited; `scan` then
// tells whether it came from the right station and carries a device status.
static bool TakeFrame(const DecodeResult &r, uint8_t command, uint8_t station, uint8_t sequence, ReplyScan &scan) {
    if (r.status != DecodeStatus::kOk) {
        scan.dropped = Worse(scan.dropped, r.status);
        return false;
    }
    // Our own request echoed back, or any other frame that is no reply: not for us.
    if (!(r.frame.command & kReplyFlag)) return false;
    // A reply to an earlier request that came after its time-out (another command, or the same
    // one with an older sequence number): not the one awaited.
    if (r.frame.command != (command | kReplyFlag) || r.frame.sequence != sequence) {
        scan.otherReply = true;
        return false;
    }
    scan.station = r.frame.station;
    if (station != kAnyStation && r.frame.station != station) {
        scan.status = ReplyStatus::kWrongStation;
    } else if (r.frame.payload.empty()) {
        scan.status = ReplyStatus::kNoStatus;
    } else {
        scan.status = ReplyStatus::kFound;
        scan.device = r.frame.payload[0];
        scan.payload = r.frame.payload.subspan(1);
    }
    return true;
}

ReplyScan FindReply(std::span<const uint8_t> buf, uint8_t command, uint8_t station, uint8_t sequence) {
    ReplyScan scan;
    size_t pos = 0;
    while (pos < buf.size()) {
        const DecodeResult r = DecodeNext(buf.subspan(pos));
        if (r.status == DecodeStatus::kNeedMore) break;
        pos += r.consumed;
        if (TakeFrame(r, command, station, sequence, scan)) break;
    }
    scan.consumed = pos;
    return scan;
}

Receiver::Receiver() {
    crc_[0] = 0;
    std::fill(std::begin(waitFirst_), std::end(waitFirst_), kNone);
}

std::span<uint8_t> Receiver::Room() {
    // Empty, or full: start again at the front.
    if (end_ == kCapacity || (head_ == end_ && end_ > 0)) Compact();
    return {buf_ + end_, kCapacity - end_};
}

void Receiver::Clear() {
    for (size_t n = end_ + 1; n <= maxNeed_; ++n) waitFirst_[n] = kNone;
    head_ = end_ = crcEnd_ = maxNeed_ = okHead_ = okEnd_ = 0;
}

// Moves what is kept to the front and learns it again: at most a frame, once per more than a
// frame received.
void Receiver::Compact() {
    const size_t keep = head_ < end_ && end_ - head_ < kCapacity ? end_ - head_ : 0;
    const size_t from = head_;
    Clear();
    std::memmove(buf_, buf_ + from, keep);
    Added(keep);
}

void Receiver::Added(size_t n) {
    n = std::min(n, kCapacity - end_);
    const size_t old = end_;
    end_ += n;
    // Start bytes waiting for bytes that are here now.
    for (size_t need = old + 1; need <= end_ && need <= maxNeed_; ++need) {
        uint16_t at = waitFirst_[need];
        waitFirst_[need] = kNone;
        while (at != kNone) {
            const uint16_t next = waitNext_[at];
            if (at >= head_) Check(at);
            at = next;
        }
    }
    // New start bytes.
    examined_ += n;
    for (size_t at = old; at < end_;) {
        const void *hit = std::memchr(buf_ + at, kStartByte, end_ - at);
        if (!hit) break;
        at = size_t(static_cast<const uint8_t *>(hit) - buf_);
        Check(at);
        ++at;
    }
}

void Receiver::Wait(size_t at, size_t need) {
    if (need > kCapacity) return;  // cannot end in this buffer; learnt again when it is compacted
    waitNext_[at] = waitFirst_[need];
    waitFirst_[need] = static_cast<uint16_t>(at);
    maxNeed_ = std::max(maxNeed_, need);
}

bool Receiver::GoodCrc(size_t at, size_t total) {
    const size_t from = at + 1, to = at + total - kCrcSize;
    if (crcEnd_ < to) examined_ += to - crcEnd_;
    for (; crcEnd_ < to; ++crcEnd_) crc_[crcEnd_ + 1] = CrcStep(crc_[crcEnd_], buf_[crcEnd_]);
    examined_ += kCrcSize;
    // The CRC of buf_[from, to) with its usual initial value, from the two running values.
    const uint16_t crc = static_cast<uint16_t>(MulMod(uint16_t(0xFFFF ^ crc_[from]), kShift[to - from]) ^ crc_[to]);
    return crc == static_cast<uint16_t>((buf_[to] << 8) | buf_[to + 1]);
}

// What the start byte at `at` is with the bytes so far: waits on, or settles as a good frame.
void Receiver::Check(size_t at) {
    if (end_ - at < kHeaderSize - 1) return Wait(at, at + kHeaderSize - 1);
    examined_ += 2;
    const size_t len = LengthField(buf_ + at);
    if (!LengthFits(len)) return;
    const size_t total = kHeaderSize - 1 + len + kCrcSize;
    if (end_ - at < total) return Wait(at, at + total);
    if (GoodCrc(at, total) && okEnd_ < kCapacity) ok_[okEnd_++] = static_cast<uint16_t>(at);
}

// Decode at `at`, with what is known of its bytes.
DecodeResult Receiver::DecodeAt(size_t at) {
    const size_t size = end_ - at;
    const DecodeResult r = DecodeFront(buf_ + at, size, [this, at](size_t total) { return GoodCrc(at, total); });
    if (r.status == DecodeStatus::kBadStart) examined_ += r.consumed;
    else if (size >= kHeaderSize - 1) examined_ += 2;   // the length field
    return r;
}

ReplyScan Receiver::Scan(uint8_t command, uint8_t station, uint8_t sequence) {
    // Good frames learnt of since the last scan, in order; none lies between a frame still to come
    // and the end of the buffer once a scan needed more.
    std::sort(ok_ + okHead_, ok_ + okEnd_);
    ReplyScan scan;
    const size_t start = head_;
    size_t pos = head_;
    auto done = [&] {
        scan.consumed = pos - start;
        head_ = pos;
        if (okHead_ == okEnd_ || pos == end_) okHead_ = okEnd_ = 0;
        return scan;
    };
    while (pos < end_) {
        DecodeResult r = DecodeAt(pos);
        if (r.status == DecodeStatus::kNeedMore) {
            // The first whole good frame at a later start byte settles it (see DecodeNext).
            while (okHead_ < okEnd_ && ok_[okHead_] <= pos) ++okHead_;
            if (okHead_ == okEnd_) break;
            r.status = DecodeStatus::kCutShort;
            r.consumed = ok_[okHead_] - pos;
        }
        pos += r.consumed;
        if (TakeFrame(r, command, station, sequence, scan)) break;
    }
    return done();
}

const char *CommandName(uint8_t command) {
    switch (command & ~kReplyFlag) {
    case kCmdLinkTest: return "link test";
    case kCmdFirmwareVersion: return "firmware version";
    case kCmdSetBaudRate: return "set baud rate";
    case kCmdReset: return "reset";
    case kCmdIdentifySingle: return "identify single";
    case kCmdIdentifyMultiple: return "identify multiple";
    case kCmdIdentifySingleVar: return "identify single (variable)";
    case kCmdIdentifyMultipleVar: return "identify multiple (variable)";
    case kCmdGetParameter: return "get parameter";
    case kCmdSetParameter: return "set parameter";
    case kCmdGen2Read: return "Gen2 read";
    case kCmdGen2Write: return "Gen2 write";
    case kCmdGen2ContentList: return "Gen2 content list";
    case kCmdGen2InitEpcLength: return "Gen2 init EPC length";

    // Gen2 security
    case kCmdGen2SetAccessPassword: return "Gen2 set access password";
    case kCmdGen2GetAccessPassword: return "Gen2 get access password";
    case kCmdGen2SetKillPassword: return "Gen2 set kill password";
    case kCmdGen2GetKillPassword: return "Gen2 get kill password";
    case kCmdGen2Kill: return "Gen2 kill";
    case kCmdGen2ChangeEas: return "Gen2 change EAS";
    case kCmdGen2Lock: return "Gen2 lock";
    case kCmdGen2EasAlarm: return "Gen2 EAS alarm";

    // ISO 18000-6B memory
    case kCmdIsoRead: return "ISO read";
    case kCmdIsoWrite: return "ISO write";
    case kCmdIsoLock: return "ISO lock";

    // Off-line records, relays, clock
    case kCmdSetOffLineEnable: return "set off-line mode";
    case kCmdReadOffLine: return "read off-line records";
    case kCmdForgetOffLine: return "forget off-line records";
    case kCmdSetRelays: return "set relays";
    case kCmdGetRelays: return "get relays";
    case kCmdSetClock: return "set clock";
    case kCmdGetClock: return "get clock";

    // ID-match list
    case kCmdIdentifyOne: return "identify one tag";
    case kCmdIdmDownloadBegin: return "ID-match download begin";
    case kCmdIdmDownloadPart: return "ID-match download part";
    case kCmdIdmDownloadEnd: return "ID-match download end";
    case kCmdIdmUploadPage: return "ID-match upload page";
    }
    static thread_local char text[16];
    std::snprintf(text, sizeof text, "command 0x%02X", command & ~kReplyFlag);
    return text;
}

}  // namespace proto
