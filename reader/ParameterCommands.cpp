// Parameter memory access. The reader owns the address range check: it knows its memory size.
#include <array>
#include <cstdint>
#include <cstring>

#include "Payloads.h"
#include "Protocol.h"
#include "Session.h"

extern "C" {

// Reads `length` bytes of the reader's parameter memory at `address` into `buffer`, which is
// written only when the reply holds exactly `length` bytes.
READER_EXPORT ReaderStatus READER_API GetParameter(ReaderHandle handle, uint32_t address, uint8_t length,
                                                   uint8_t *buffer) {
    if (!buffer) return rdr::Fail(READER_ERR_ARGUMENT, "GetParameter", "null buffer");
    uint8_t request[payload::kParamHead];
    payload::PutU32(request, address);
    request[4] = length;
    return rdr::Exchange(handle, proto::kCmdGetParameter, request, [&](std::span<const uint8_t> reply) {
        // A longer reply gives READER_ERR_TOO_LARGE and a shorter one READER_ERR_FRAME, and
        // `buffer` is left untouched in both cases.
        const ReaderStatus d = payload::DecodeParameter(reply, length, buffer);
        return rdr::Checked(d, "GetParameter", "reply size differs from the length asked for");
    });
}

READER_EXPORT ReaderStatus READER_API SetParameter(ReaderHandle handle, uint32_t address, uint8_t length,
                                                   const uint8_t *buffer) {
    if (!buffer) return rdr::Fail(READER_ERR_ARGUMENT, "SetParameter", "null buffer");
    // 255 is the largest uint8_t length, so the copy below always fits.
    std::array<uint8_t, payload::kParamHead + 255> request;
    payload::PutU32(request.data(), address);
    request[4] = length;
    std::memcpy(request.data() + payload::kParamHead, buffer, length);
    // Only the header and `length` bytes are sent: a length of 3 gives 5 + 3 = 8 bytes.
    return rdr::ExchangeNoData("SetParameter", handle, proto::kCmdSetParameter,
                               std::span(request.data(), payload::kParamHead + length));
}

}  // extern "C"
