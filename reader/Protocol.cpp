#include "Protocol.h"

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

}  // namespace

// CRC-16/CCITT-FALSE (poly 0x1021, init 0xFFFF).
uint16_t Crc16(std::span<const uint8_t> data, uint16_t crc) {
    for (uint8_t b : data) crc = static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ b) & 0xFF]);
    return crc;
}

DecodeResult Decode(std::span<const uint8_t> buf) {
    DecodeResult r;
    if (buf.empty()) return r;
    if (buf[0] != kStartByte) {
        size_t skip = 1;
        while (skip < buf.size() && buf[skip] != kStartByte) ++skip;
        r.status = DecodeStatus::kBadStart;
        r.consumed = skip;
        return r;
    }
    if (buf.size() < kHeaderSize - 1) return r;
    const size_t len = (size_t(buf[3]) << 8) | buf[4];  // command + payload
    if (len == 0) {
        r.status = DecodeStatus::kBadLength;
        r.consumed = 1;
        return r;
    }
    if (len - 1 > kMaxPayload) {
        r.status = DecodeStatus::kTooLarge;
        r.consumed = 1;
        return r;
    }
    const size_t body = kHeaderSize - 1 + len;  // start byte to the end of the payload
    const size_t total = body + kCrcSize;
    if (buf.size() < total) return r;
    const uint16_t want = static_cast<uint16_t>((buf[body] << 8) | buf[body + 1]);
    if (Crc16(buf.subspan(1, body - 1)) != want) {
        r.status = DecodeStatus::kBadCrc;
        r.consumed = 1;
        return r;
    }
    r.status = DecodeStatus::kOk;
    r.consumed = total;
    r.frame.station = buf[1];
    r.frame.sequence = buf[2];
    r.frame.command = buf[5];
    r.frame.payload = buf.subspan(kHeaderSize, len - 1);
    return r;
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

ReplyScan FindReply(std::span<const uint8_t> buf, uint8_t command, uint8_t station, uint8_t sequence) {
    ReplyScan scan;
    size_t pos = 0;
    while (pos < buf.size()) {
        const DecodeResult r = DecodeNext(buf.subspan(pos));
        if (r.status == DecodeStatus::kNeedMore) break;
        if (r.status != DecodeStatus::kOk) {
            scan.dropped = Worse(scan.dropped, r.status);
            pos += r.consumed;
            continue;
        }
        pos += r.consumed;
        // Our own request echoed back, or any other frame that is no reply: not for us.
        if (!(r.frame.command & kReplyFlag)) continue;
        // A reply to an earlier request that came after its time-out (another command, or the same
        // one with an older sequence number): not the one awaited.
        if (r.frame.command != (command | kReplyFlag) || r.frame.sequence != sequence) {
            scan.otherReply = true;
            continue;
        }
        scan.consumed = pos;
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
        return scan;
    }
    scan.consumed = pos;
    return scan;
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
