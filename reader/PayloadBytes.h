// Big-endian numbers in payloads, for every payload header, the library, the simulated reader and
// the tests, so that each size is written one way.
#pragma once

#include <cstdint>

namespace payload {

inline void PutU16(uint8_t *out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 8);
    out[1] = static_cast<uint8_t>(v);
}

inline uint16_t GetU16(const uint8_t *in) { return static_cast<uint16_t>((in[0] << 8) | in[1]); }

inline void PutU32(uint8_t *out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

inline uint32_t GetU32(const uint8_t *in) {
    return (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | uint32_t(in[3]);
}

}  // namespace payload
