// The library's internal view of an open link: one request, one reply.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "Reader.h"

namespace rdr {

// Reads a reply payload (after the device status byte) into the caller's buffers; returns
// READER_OK or the failure the call reports. It runs while the handle is held, so the bytes it
// sees stay valid and no other call on the same handle can come between.
using ReplyDecoder = std::function<ReaderStatus(std::span<const uint8_t> reply)>;

// Where a handle's unfinished upload of the ID-match list goes on: the next record and the list it
// comes from. Kept with the handle, so that CloseReader frees it with the link.
struct UploadCursor {
    bool active = false;
    uint32_t next = 0;
    uint16_t generation = 0;
    uint32_t total = 0;
};

struct HandleEntry;

// Holds one open handle while it lives, for a call that spans several exchanges: other calls on the
// same handle (and its CloseReader) wait until it is let go; calls on other handles go on. Exchanges
// on the handle from the same thread meanwhile reuse the hold.
class Hold {
public:
    explicit Hold(ReaderHandle handle);
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

    // False when the handle is not open (never opened, or closed, also while this one waited).
    explicit operator bool() const;
    // The handle's upload cursor; only while the hold is good.
    UploadCursor &Upload();
    // Connects the handle's TCP link anew after the reader dropped it (see Link::Reconnect).
    ReaderStatus Reconnect(const char *call);

private:
    friend ReaderStatus Exchange(ReaderHandle, uint8_t, std::span<const uint8_t>, const ReplyDecoder &);
    ReaderHandle handle_;
    std::shared_ptr<HandleEntry> entry_;
};

// Sends one request to the reader behind `handle` (addressed to the selected station), waits
// within the exchange time-out for its reply and has `decode` read it before the link is let go.
// A device status other than 0 gives READER_ERR_DEVICE | status without calling `decode`.
ReaderStatus Exchange(ReaderHandle handle, uint8_t command, std::span<const uint8_t> request,
                      const ReplyDecoder &decode);

// Writes one line to standard error when READER_TRACE=1; printf-style.
void Trace(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Logs `why` for a failed call under READER_TRACE and returns `status`.
ReaderStatus Fail(ReaderStatus status, const char *call, const char *why);

// Passes a payload decoder's READER_OK on, and logs any failure it gives as `why` for `call`.
inline ReaderStatus Checked(ReaderStatus decoded, const char *call, const char *why) {
    return decoded == READER_OK ? decoded : Fail(decoded, call, why);
}

// A decode for replies that carry no data: anything more is a malformed reply.
inline ReaderStatus NoData(const char *call, std::span<const uint8_t> reply) {
    return reply.empty() ? ReaderStatus(READER_OK) : Fail(READER_ERR_FRAME, call, "unexpected reply data");
}

// One exchange whose reply carries no data.
inline ReaderStatus ExchangeNoData(const char *call, ReaderHandle handle, uint8_t command,
                                   std::span<const uint8_t> request) {
    return Exchange(handle, command, request, [call](std::span<const uint8_t> reply) { return NoData(call, reply); });
}

}  // namespace rdr
