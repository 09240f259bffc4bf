// Payloads of the off-line record, relay and clock commands, shared by the library and the
// simulated reader. Multi-byte numbers are big-endian. Decoders take the reply bytes after the
// device status byte and write nothing unless the whole reply is valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "Payloads.h"
#include "Reader.h"

namespace payload {

// ---- date and time -------------------------------------------------------------------------
// year (2), month, day, hour, minute, second: 7 bytes.
constexpr size_t kWireTime = 7;

inline void PutTime(uint8_t *out, const ReaderDateTime &t) {
    PutU16(out, t.year);
    out[2] = t.month;
    out[3] = t.day;
    out[4] = t.hour;
    out[5] = t.minute;
    out[6] = t.second;
}

inline ReaderDateTime GetTime(const uint8_t *in) {
    ReaderDateTime t{};
    t.year = GetU16(in);
    t.month = in[2];
    t.day = in[3];
    t.hour = in[4];
    t.minute = in[5];
    t.second = in[6];
    return t;
}

// Checks a clock reply, then writes the whole record (the reserved bytes as 0).
inline ReaderStatus DecodeClock(std::span<const uint8_t> reply, ReaderDateTime *time) {
    if (reply.size() > kWireTime) return READER_ERR_TOO_LARGE;
    if (reply.size() < kWireTime) return READER_ERR_FRAME;
    *time = GetTime(reply.data());
    return READER_OK;
}

// ---- off-line records ----------------------------------------------------------------------
// Every stored record has a serial number, counting up; the oldest record has the lowest.
// Read request:   from serial (4), most records wanted (1, at most kMaxOffLinePerReply).
// Read reply:     serial of the first record delivered (4), more (1: records stored after the
//                 last one delivered), count (1), then count records of: time (7), type, ID
//                 length, ID bytes. The store is left as it was.
// Forget request: serial (4): the reader forgets every record below it. Reply: empty.
// 100 records of 30-byte IDs fill 6 + 100 x 39 = 3906 bytes, within one frame.
constexpr size_t kOffLineReadRequest = 5;
constexpr size_t kOffLineReplyHead = 6;
constexpr size_t kOffLineRecordHead = kWireTime + 2;
constexpr size_t kMaxOffLinePerReply = 100;
constexpr size_t kOffLineForgetRequest = 4;

inline size_t PutOffLineRecord(uint8_t *out, const ReaderDateTime &time, uint8_t type, const uint8_t *id,
                               uint8_t idLength) {
    PutTime(out, time);
    out[kWireTime] = type;
    out[kWireTime + 1] = idLength;
    if (idLength) std::memcpy(out + kOffLineRecordHead, id, idLength);
    return kOffLineRecordHead + idLength;
}

struct OffLineBatch {
    uint32_t first = 0;   // serial of the first record
    bool more = false;
    size_t count = 0;
};

// Checks a whole read reply against the request (from, asked), then appends its records at
// `out`, which has room for `asked` of them. Bytes past each ID length are zeroed.
inline ReaderStatus DecodeOffLineRecords(std::span<const uint8_t> reply, uint32_t from, size_t asked,
                                         OffLineBatch &batch, OffLineRecord *out) {
    if (reply.size() < kOffLineReplyHead) return READER_ERR_FRAME;
    const uint32_t first = GetU32(reply.data());
    const uint8_t more = reply[4];
    const size_t n = reply[5];
    if (more > 1 || first < from || uint64_t(first) + n > UINT32_MAX) return READER_ERR_FRAME;
    if (n > asked) return READER_ERR_TOO_LARGE;
    size_t at = kOffLineReplyHead;
    for (size_t i = 0; i < n; ++i) {
        if (reply.size() - at < kOffLineRecordHead) return READER_ERR_FRAME;
        const size_t len = reply[at + kOffLineRecordHead - 1];
        if (len > READER_MAX_ID_BYTES) return READER_ERR_TOO_LARGE;
        if (reply.size() - at - kOffLineRecordHead < len) return READER_ERR_FRAME;
        at += kOffLineRecordHead + len;
    }
    if (at != reply.size()) return READER_ERR_FRAME;

    at = kOffLineReplyHead;
    for (size_t i = 0; i < n; ++i) {
        OffLineRecord &r = out[i];
        r.time = GetTime(reply.data() + at);
        r.type = reply[at + kWireTime];
        r.idLength = reply[at + kWireTime + 1];
        std::memcpy(r.id, reply.data() + at + kOffLineRecordHead, r.idLength);
        std::memset(r.id + r.idLength, 0, READER_MAX_ID_BYTES - r.idLength);
        at += kOffLineRecordHead + r.idLength;
    }
    batch = {first, more == 1, n};
    return READER_OK;
}

// ---- relays --------------------------------------------------------------------------------
// Set request: mask, state (relays 1..4 in bits 0..3). Reply: empty.
// Get request: empty. Reply: state (1).
constexpr uint8_t kRelayBits = 0x0F;

}  // namespace payload
