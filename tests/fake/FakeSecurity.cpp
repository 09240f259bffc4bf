// The fake's Gen2 security functions. A password query writes the answer's first four bytes
// into the caller's value (host byte order), whatever the status, so that tests can see a
// failed query leave its edit alone.
#include "FakeInternal.h"

using namespace fake::detail;

namespace {

// Shared by both password queries. It logs the handle, the access password, the tails and whether
// scratch was given, but not the value pointer. It then copies up to four answer bytes into
// *value. An empty answer leaves value unchanged, and a two-byte answer changes only its first two
// bytes.
ReaderStatus GetPassword(const char *fn, ReaderHandle h, uint32_t access, uint32_t *value, uint8_t tail1,
                         uint8_t tail0, uint8_t *scratch) {
    Log(fn, {h, access, tail1, tail0, scratch != nullptr});
    const fake::Answer a = Next(fn);
    CopyOut(a, value, sizeof(uint32_t));
    return a.status;
}

}  // namespace

extern "C" {

ReaderStatus READER_API Gen2SetAccessPassword(ReaderHandle h, uint32_t access, uint32_t next, uint8_t tail1,
                                              uint8_t tail0, uint8_t *scratch) {
    // The current and the new password go into args in that order, after the handle.
    return Simple("Gen2SetAccessPassword", {h, access, next, tail1, tail0, scratch != nullptr});
}

ReaderStatus READER_API Gen2GetAccessPassword(ReaderHandle h, uint32_t access, uint32_t *value, uint8_t tail1,
                                              uint8_t tail0, uint8_t *scratch) {
    return GetPassword("Gen2GetAccessPassword", h, access, value, tail1, tail0, scratch);
}

ReaderStatus READER_API Gen2SetKillPassword(ReaderHandle h, uint32_t access, uint32_t kill, uint8_t tail1,
                                            uint8_t tail0, uint8_t *scratch) {
    return Simple("Gen2SetKillPassword", {h, access, kill, tail1, tail0, scratch != nullptr});
}

ReaderStatus READER_API Gen2GetKillPassword(ReaderHandle h, uint32_t access, uint32_t *value, uint8_t tail1,
                                            uint8_t tail0, uint8_t *scratch) {
    return GetPassword("Gen2GetKillPassword", h, access, value, tail1, tail0, scratch);
}

ReaderStatus READER_API Gen2KillTag(ReaderHandle h, uint32_t kill, uint8_t tail1, uint8_t tail0, uint8_t *scratch) {
    // The kill password is logged among the args, so a test can check what was sent.
    return Simple("Gen2KillTag", {h, kill, tail1, tail0, scratch != nullptr});
}

ReaderStatus READER_API Gen2ChangeEAS(ReaderHandle h, uint32_t access, uint8_t flag, uint8_t tail1, uint8_t tail0,
                                      uint8_t *scratch) {
    return Simple("Gen2ChangeEAS", {h, access, flag, tail1, tail0, scratch != nullptr});
}

// The ten payload bytes go into the call's data.
ReaderStatus READER_API Gen2LockTag(ReaderHandle h, uint32_t access, const LockPayload *payload, uint8_t tail1,
                                    uint8_t tail0, uint8_t *scratch) {
    // The payload is stored before Next, so it is recorded even when the scripted status is a
    // failure.
    auto &c = Log("Gen2LockTag", {h, access, tail1, tail0, scratch != nullptr});
    if (payload) {
        const auto *bytes = reinterpret_cast<const uint8_t *>(payload);
        c.data.assign(bytes, bytes + sizeof(LockPayload));
    }
    return Next("Gen2LockTag").status;
}

// Only the handle is logged; this call has no password or tail arguments.
ReaderStatus READER_API Gen2EASAlarm(ReaderHandle h) { return Simple("Gen2EASAlarm", {h}); }

}  // extern "C"
