// Payloads of the Gen2 security commands, shared by the library and the simulated reader.
// Passwords travel as 4 bytes, big-endian. Reply payloads are those after the device status byte.
//
//   set access password   access password, new access password   -> empty
//   get access password   access password                        -> the access password
//   set kill password     access password, kill password         -> empty
//   get kill password     access password                        -> the kill password
//   kill                  kill password                          -> empty
//   change EAS            access password, flag (0 or 1)         -> empty
//   lock                  access password, 5 x [mask, action]    -> empty
//   EAS alarm             empty                                  -> empty
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "Payloads.h"
#include "Reader.h"

namespace payload {

constexpr size_t kPasswordBytes = 4;
constexpr size_t kPasswordPairBytes = 2 * kPasswordBytes;
constexpr size_t kEasRequestBytes = kPasswordBytes + 1;
constexpr size_t kLockRequestBytes = kPasswordBytes + sizeof(LockPayload);

// Checks a password reply, then writes the password.
inline ReaderStatus DecodePassword(std::span<const uint8_t> reply, uint32_t *value) {
    if (reply.size() > kPasswordBytes) return READER_ERR_TOO_LARGE;
    if (reply.size() < kPasswordBytes) return READER_ERR_FRAME;
    *value = GetU32(reply.data());
    return READER_OK;
}

}  // namespace payload
