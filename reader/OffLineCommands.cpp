// Off-line records, the reader clock and the relays.
#include <cstdint>

#include "Protocol.h"
#include "Session.h"

namespace {

// A reply that carries no data.
ReaderStatus Empty(const char *call, std::span<const uint8_t> reply) {
    return reply.empty() ? READER_OK : rdr::Fail(READER_ERR_FRAME, call, "unexpected reply data");
}

}  // namespace

extern "C" {

READER_EXPORT ReaderStatus READER_API SetOLEnable(ReaderHandle handle, uint8_t enable) {
    const uint8_t request[1] = {enable};
    return rdr::Exchange(handle, proto::kCmdSetOffLineEnable, request,
                         [](std::span<const uint8_t> reply) { return Empty("SetOLEnable", reply); });
}

}  // extern "C"
