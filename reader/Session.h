// The library's internal view of an open link: one request, one reply.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "Reader.h"

namespace rdr {

// Reads a reply payload (after the device status byte) into the caller's buffers; returns
// READER_OK or the failure the call reports. It runs while the link is held, so the bytes it sees
// stay valid and no other call on any handle can come between.
using ReplyDecoder = std::function<ReaderStatus(std::span<const uint8_t> reply)>;

// Sends one request to the reader behind `handle` (addressed to the selected station), waits
// within the exchange time-out for its reply and has `decode` read it before the link is let go.
// A device status other than 0 gives READER_ERR_DEVICE | status without calling `decode`.
ReaderStatus Exchange(ReaderHandle handle, uint8_t command, std::span<const uint8_t> request,
                      const ReplyDecoder &decode);

// Writes one line to standard error when READER_TRACE=1; printf-style.
void Trace(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Logs `why` for a failed call under READER_TRACE and returns `status`.
ReaderStatus Fail(ReaderStatus status, const char *call, const char *why);

// A decode for replies that carry no data: anything more is a malformed reply.
inline ReaderStatus NoData(const char *call, std::span<const uint8_t> reply) {
    return reply.empty() ? ReaderStatus(READER_OK) : Fail(READER_ERR_FRAME, call, "unexpected reply data");
}

}  // namespace rdr
