// The fake's ISO 18000-6B memory functions. An answer's out bytes are the UID (the first 8) and,
// for a read, the data after it; they are written on any status, so that a test can see that a
// caller ignores them after a failure.
#include "FakeInternal.h"

#include <algorithm>
#include <cstring>

using namespace fake::detail;

namespace {

// The UID part of an answer into the caller's 8-byte buffer; returns the bytes after it.
std::vector<uint8_t> SplitUid(const fake::Answer &a, uint8_t *uid) {
    const size_t n = std::min<size_t>(a.out.size(), READER_ISO_UID_BYTES);
    if (uid && n) std::memcpy(uid, a.out.data(), n);
    return std::vector<uint8_t>(a.out.begin() + static_cast<long>(n), a.out.end());
}

}  // namespace

extern "C" {

ReaderStatus READER_API IsoReadSingleTag(ReaderHandle h, uint32_t address, uint32_t length, uint8_t *uid,
                                         uint8_t *data) {
    Log("IsoReadSingleTag", {h, address, length, uid != nullptr, data != nullptr});
    const fake::Answer a = Next("IsoReadSingleTag");
    const std::vector<uint8_t> rest = SplitUid(a, uid);
    // Never more than asked for, as the library promises.
    const size_t n = std::min<size_t>({rest.size(), length, READER_ISO_READ_BYTES});
    if (data && n) std::memcpy(data, rest.data(), n);
    return a.status;
}

ReaderStatus READER_API IsoWriteSingleTag(ReaderHandle h, uint8_t *uid, uint32_t address, uint8_t length,
                                          const uint8_t *data) {
    auto &c = Log("IsoWriteSingleTag", {h, uid != nullptr, address, length});
    if (data) c.data.assign(data, data + length);
    const fake::Answer a = Next("IsoWriteSingleTag");
    SplitUid(a, uid);
    return a.status;
}

ReaderStatus READER_API IsoLockTag(ReaderHandle h, uint8_t *uid, uint32_t address, uint32_t kind) {
    Log("IsoLockTag", {h, uid != nullptr, address, kind});
    const fake::Answer a = Next("IsoLockTag");
    SplitUid(a, uid);
    return a.status;
}

}  // extern "C"
