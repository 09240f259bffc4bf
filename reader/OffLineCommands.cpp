// Off-line records, the reader clock and the relays.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "PayloadsOffLine.h"
#include "Protocol.h"
#include "Session.h"

namespace {

// How often a forget is sent before its outcome is given up on. It names a serial, so a forget
// that did get through and is sent again changes nothing.
constexpr int kForgetTries = 3;

enum class Forgot { kYes, kNo, kMaybe };

// Has the reader forget every record below `below`. kNo only when the reader answered the first
// forget with a refusal; once a reply is lost (late, cut, damaged, the link gone) the records may
// be gone from the reader, whatever a later try says.
Forgot ForgetBelow(ReaderHandle handle, uint32_t below, ReaderStatus &refusal) {
    uint8_t forget[payload::kOffLineForgetRequest];
    payload::PutU32(forget, below);
    for (int i = 0; i < kForgetTries; ++i) {
        const ReaderStatus s = rdr::ExchangeNoData("GetOLData", handle, proto::kCmdForgetOffLine, forget);
        if (s == READER_OK) return Forgot::kYes;
        if (s & READER_ERR_DEVICE) {
            if (i > 0) return Forgot::kMaybe;
            refusal = s;
            return Forgot::kNo;
        }
        rdr::Trace("GetOLData: the reply to forget below serial %u was lost (status %u)", unsigned(below), unsigned(s));
    }
    return Forgot::kMaybe;
}

// Takes up to `wanted` records, in as many reads as it needs, then has the reader forget them.
// Nothing reaches `out` (the caller's records) until the reader has been told to forget them: a
// failed read or a refused forget leaves the caller's buffer untouched and the records in the
// reader. Records the reader may have forgotten are always delivered, so a forget whose reply
// never came may bring some of them again with the next call, but never loses one.
ReaderStatus TakeOffLine(ReaderHandle handle, size_t wanted, uint8_t *more, int32_t *count, OffLineRecord *out) {
    // Held for all the reads and the forget, so that another call on this handle cannot come
    // between a read and the forget of what it read.
    const rdr::Hold hold(handle);
    std::array<OffLineRecord, READER_MAX_OFFLINE_RECORDS> taken;
    size_t got = 0;
    uint32_t from = 0;
    bool left = false;
    do {
        const size_t ask = std::min(wanted - got, payload::kMaxOffLinePerReply);
        uint8_t request[payload::kOffLineReadRequest];
        payload::PutU32(request, from);
        request[4] = static_cast<uint8_t>(ask);
        payload::OffLineBatch batch;
        const ReaderStatus s = rdr::Exchange(handle, proto::kCmdReadOffLine, request, [&](std::span<const uint8_t> reply) -> ReaderStatus {
            return rdr::Checked(payload::DecodeOffLineRecords(reply, from, ask, batch, taken.data() + got), "GetOLData",
                                "malformed or oversized record list");
        });
        if (s != READER_OK) return s;
        got += batch.count;
        left = batch.more;
        if (batch.count == 0) break;
        from = batch.first + static_cast<uint32_t>(batch.count);
    } while (got < wanted && left);

    if (got) {
        ReaderStatus refusal = READER_OK;
        if (ForgetBelow(handle, from, refusal) == Forgot::kNo)
            return rdr::Fail(refusal, "GetOLData", "the reader refused to forget the records read");
    }
    std::copy_n(taken.begin(), got, out);
    *count = static_cast<int32_t>(got);
    if (more) *more = left ? 1 : 0;
    return READER_OK;
}

}  // namespace

extern "C" {

READER_EXPORT ReaderStatus READER_API SetOLEnable(ReaderHandle handle, uint8_t enable) {
    const uint8_t request[1] = {enable};
    return rdr::ExchangeNoData("SetOLEnable", handle, proto::kCmdSetOffLineEnable, request);
}

READER_EXPORT ReaderStatus READER_API GetOLData(ReaderHandle handle, uint8_t *more, int32_t *count,
                                                OffLineRecord *records) {
    if (!count || !records) {
        if (count) *count = 0;
        return rdr::Fail(READER_ERR_ARGUMENT, "GetOLData", "null count or records");
    }
    const size_t wanted = size_t(std::clamp<int32_t>(*count, 0, READER_MAX_OFFLINE_RECORDS));
    const ReaderStatus s = TakeOffLine(handle, wanted, more, count, records);
    // A failed read lists nothing.
    if (s != READER_OK) *count = 0;
    return s;
}

READER_EXPORT ReaderStatus READER_API SetRelayState(ReaderHandle handle, uint8_t mask, uint8_t state) {
    const uint8_t request[2] = {mask, state};
    return rdr::ExchangeNoData("SetRelayState", handle, proto::kCmdSetRelays, request);
}

READER_EXPORT ReaderStatus READER_API GetRelayState(ReaderHandle handle, uint8_t *state) {
    if (!state) return rdr::Fail(READER_ERR_ARGUMENT, "GetRelayState", "null state");
    return rdr::Exchange(handle, proto::kCmdGetRelays, {}, [state](std::span<const uint8_t> reply) -> ReaderStatus {
        if (reply.size() != 1) return rdr::Fail(READER_ERR_FRAME, "GetRelayState", "reply is not one byte");
        if (reply[0] & ~payload::kRelayBits) return rdr::Fail(READER_ERR_FRAME, "GetRelayState", "more than four relays");
        *state = reply[0];
        return READER_OK;
    });
}

READER_EXPORT ReaderStatus READER_API SetReaderDateTime(ReaderHandle handle, const ReaderDateTime *time) {
    if (!time) return rdr::Fail(READER_ERR_ARGUMENT, "SetReaderDateTime", "null time");
    if (time->year > 0xFFFF) return rdr::Fail(READER_ERR_ARGUMENT, "SetReaderDateTime", "year beyond 65535");
    uint8_t request[payload::kWireTime];
    payload::PutTime(request, *time);
    return rdr::ExchangeNoData("SetReaderDateTime", handle, proto::kCmdSetClock, request);
}

READER_EXPORT ReaderStatus READER_API GetReaderDateTime(ReaderHandle handle, ReaderDateTime *time) {
    if (!time) return rdr::Fail(READER_ERR_ARGUMENT, "GetReaderDateTime", "null time");
    return rdr::Exchange(handle, proto::kCmdGetClock, {}, [time](std::span<const uint8_t> reply) -> ReaderStatus {
        return rdr::Checked(payload::DecodeClock(reply, time), "GetReaderDateTime", "reply is not a date and time");
    });
}

}  // extern "C"
