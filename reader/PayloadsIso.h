// Payloads of the ISO 18000-6B memory commands, shared by the library and the simulated reader.
// Decoders take the reply bytes after the device status byte and write the caller's buffers only
// when the whole reply is valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "Payloads.h"
#include "Reader.h"

namespace payload {

// Read request:  address (4), length (2), both big-endian; the length is 0 to 256.
// Write request: address (4), count (1), the count bytes.
// Lock request:  address (4), lock kind (4).
// Every reply:   the UID of the tag worked on (8); a read adds the length bytes.
constexpr size_t kIsoReadHead = 6;
constexpr size_t kIsoWriteHead = 5;
constexpr size_t kIsoLockHead = 8;
constexpr size_t kIsoUid = READER_ISO_UID_BYTES;
constexpr uint32_t kIsoMaxRead = READER_ISO_READ_BYTES;

inline void PutIsoRead(uint8_t *out, uint32_t address, uint16_t length) {
    PutU32(out, address);
    PutU16(out + 4, length);
}

// A reply that is a UID and nothing else (write, lock).
inline ReaderStatus DecodeIsoUid(std::span<const uint8_t> reply, uint8_t *uid) {
    if (reply.size() > kIsoUid) return READER_ERR_TOO_LARGE;
    if (reply.size() < kIsoUid) return READER_ERR_FRAME;
    std::memcpy(uid, reply.data(), kIsoUid);
    return READER_OK;
}

// A read reply: the UID, then exactly `length` bytes (at most 256).
inline ReaderStatus DecodeIsoRead(std::span<const uint8_t> reply, uint32_t length, uint8_t *uid, uint8_t *data) {
    if (length > kIsoMaxRead) return READER_ERR_ARGUMENT;
    if (reply.size() > kIsoUid + length) return READER_ERR_TOO_LARGE;
    if (reply.size() < kIsoUid + length) return READER_ERR_FRAME;
    std::memcpy(uid, reply.data(), kIsoUid);
    if (length) std::memcpy(data, reply.data() + kIsoUid, length);
    return READER_OK;
}

}  // namespace payload
