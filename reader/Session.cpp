// Placeholder until the link layer lands.
#include "Session.h"

#include <cstdarg>

namespace rdr {
ReaderStatus Exchange(ReaderHandle, uint8_t, std::span<const uint8_t>, std::span<const uint8_t> &) {
    return READER_ERR_HANDLE;
}
void Trace(const char *, ...) {}
ReaderStatus Fail(ReaderStatus status, const char *, const char *) { return status; }
}  // namespace rdr
