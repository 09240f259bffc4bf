// ISO 18000-6B memory: byte reads, writes and byte locks on the tag the reader singles out. Each
// reply carries that tag's UID, which goes to the caller's 8-byte buffer on success.
#include <array>
#include <cstdint>
#include <cstring>

#include "PayloadsIso.h"
#include "Protocol.h"
#include "Session.h"

extern "C" {

// length is checked against kIsoMaxRead before it is narrowed to 16 bits, so the cast keeps every
// accepted value.
READER_EXPORT ReaderStatus READER_API IsoReadSingleTag(ReaderHandle handle, uint32_t address, uint32_t length,
                                                       uint8_t *uid, uint8_t *data) {
    // uid is always required, while data may be null only when length is 0.
    if (!uid || (!data && length)) return rdr::Fail(READER_ERR_ARGUMENT, "IsoReadSingleTag", "null buffer");
    // The caller's data buffer holds 256 bytes; refuse before the reader does any work.
    if (length > payload::kIsoMaxRead)
        return rdr::Fail(READER_ERR_ARGUMENT, "IsoReadSingleTag", "more than 256 bytes asked for");
    uint8_t request[payload::kIsoReadHead];
    payload::PutIsoRead(request, address, static_cast<uint16_t>(length));
    return rdr::Exchange(handle, proto::kCmdIsoRead, request, [&](std::span<const uint8_t> reply) {
        // The decoder fills both uid and data, and refuses a reply whose size does not match
        // length.
        const ReaderStatus d = payload::DecodeIsoRead(reply, length, uid, data);
        return rdr::Checked(d, "IsoReadSingleTag", "reply size differs from the bytes asked for");
    });
}

// uid is only written, from the reply. The request is a 4-byte address, the length byte and then
// the data.
READER_EXPORT ReaderStatus READER_API IsoWriteSingleTag(ReaderHandle handle, uint8_t *uid, uint32_t address,
                                                        uint8_t length, const uint8_t *data) {
    if (!uid || (!data && length)) return rdr::Fail(READER_ERR_ARGUMENT, "IsoWriteSingleTag", "null buffer");
    // The array is sized for the largest length of 255, and only the head plus length bytes go
    // out.
    std::array<uint8_t, payload::kIsoWriteHead + 255> request;
    payload::PutU32(request.data(), address);
    request[4] = length;
    if (length) std::memcpy(request.data() + payload::kIsoWriteHead, data, length);
    return rdr::Exchange(handle, proto::kCmdIsoWrite, std::span(request.data(), payload::kIsoWriteHead + length),
                         [&](std::span<const uint8_t> reply) {
                             const ReaderStatus d = payload::DecodeIsoUid(reply, uid);
                             return rdr::Checked(d, "IsoWriteSingleTag", "reply is not a UID");
                         });
}

// The request is the address followed by kind, each as four bytes. The reply carries nothing but
// the tag's UID.
READER_EXPORT ReaderStatus READER_API IsoLockTag(ReaderHandle handle, uint8_t *uid, uint32_t address, uint32_t kind) {
    if (!uid) return rdr::Fail(READER_ERR_ARGUMENT, "IsoLockTag", "null UID buffer");
    uint8_t request[payload::kIsoLockHead];
    payload::PutU32(request, address);
    payload::PutU32(request + 4, kind);
    return rdr::Exchange(handle, proto::kCmdIsoLock, request, [&](std::span<const uint8_t> reply) {
        const ReaderStatus d = payload::DecodeIsoUid(reply, uid);
        return rdr::Checked(d, "IsoLockTag", "reply is not a UID");
    });
}

}  // extern "C"
