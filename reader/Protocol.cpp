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
    if (buf.size() < 4) return r;
    const size_t len = (size_t(buf[2]) << 8) | buf[3];  // command + payload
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
    const size_t total = 4 + len + kCrcSize;
    if (buf.size() < total) return r;
    const uint16_t want = static_cast<uint16_t>((buf[4 + len] << 8) | buf[4 + len + 1]);
    if (Crc16(buf.subspan(1, 3 + len)) != want) {
        r.status = DecodeStatus::kBadCrc;
        r.consumed = 1;
        return r;
    }
    r.status = DecodeStatus::kOk;
    r.consumed = total;
    r.frame.station = buf[1];
    r.frame.command = buf[4];
    r.frame.payload = buf.subspan(5, len - 1);
    return r;
}

size_t EncodeInto(uint8_t station, uint8_t command, std::span<const uint8_t> payload, uint8_t *out) {
    const size_t len = payload.size() + 1;
    out[0] = kStartByte;
    out[1] = station;
    out[2] = static_cast<uint8_t>(len >> 8);
    out[3] = static_cast<uint8_t>(len);
    out[4] = command;
    if (!payload.empty()) std::memcpy(out + 5, payload.data(), payload.size());
    const uint16_t crc = Crc16(std::span<const uint8_t>(out + 1, 3 + len));
    out[4 + len] = static_cast<uint8_t>(crc >> 8);
    out[4 + len + 1] = static_cast<uint8_t>(crc);
    return 4 + len + kCrcSize;
}

void Encode(uint8_t station, uint8_t command, std::span<const uint8_t> payload, std::vector<uint8_t> &out) {
    const size_t at = out.size();
    out.resize(at + payload.size() + kOverhead);
    EncodeInto(station, command, payload, out.data() + at);
}

const char *DecodeStatusText(DecodeStatus s) {
    switch (s) {
    case DecodeStatus::kOk: return "ok";
    case DecodeStatus::kNeedMore: return "incomplete frame";
    case DecodeStatus::kBadStart: return "garbage before the start byte";
    case DecodeStatus::kTooLarge: return "reply too large";
    case DecodeStatus::kBadLength: return "empty frame";
    case DecodeStatus::kBadCrc: return "bad CRC";
    }
    return "?";
}

DecodeStatus Worse(DecodeStatus a, DecodeStatus b) {
    auto rank = [](DecodeStatus s) {
        switch (s) {
        case DecodeStatus::kTooLarge: return 4;
        case DecodeStatus::kBadCrc: return 3;
        case DecodeStatus::kBadLength: return 2;
        case DecodeStatus::kBadStart: return 1;
        default: return 0;
        }
    };
    return rank(b) > rank(a) ? b : a;
}

ReplyScan FindReply(std::span<const uint8_t> buf, uint8_t command, uint8_t station) {
    ReplyScan scan;
    size_t pos = 0;
    while (pos < buf.size()) {
        const DecodeResult r = Decode(buf.subspan(pos));
        if (r.status == DecodeStatus::kNeedMore) break;
        if (r.status != DecodeStatus::kOk) {
            scan.dropped = Worse(scan.dropped, r.status);
            pos += r.consumed;
            continue;
        }
        pos += r.consumed;
        // Our own request echoed back, or any other frame that is no reply: not for us.
        if (!(r.frame.command & kReplyFlag)) continue;
        // A reply to an earlier request that came after its time-out: not the one awaited.
        if (r.frame.command != (command | kReplyFlag)) {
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

    // ISO 18000-6B memory

    // Off-line records, relays, clock
    case kCmdSetOffLineEnable: return "set off-line mode";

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
