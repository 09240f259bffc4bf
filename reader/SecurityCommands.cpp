// Gen2 security on the tag the reader singles out: the access and kill passwords, kill, the
// EAS flag and alarm, and the lock. As for the memory calls, the Gen2 call tail carries nothing
// on our wire and the scratch area is never touched.
#include <cstdint>
#include <cstring>

#include "PayloadsSecurity.h"
#include "Protocol.h"
#include "Session.h"

namespace {

// Sends Gen2 security requests for the tag the reader singles out, each as one exchange on the
// handle. Each request is a fixed-size byte array that starts with a password written by PutU32;
// the setters, kill, EAS change, lock and alarm go through ExchangeNoData, so a reply with any
// data after the status byte is reported as READER_ERR_FRAME. The two password getters share
// GetPassword, whose decoder reads the reply into a local value. A nonzero device status comes
// back as READER_ERR_DEVICE | status, and no decoder runs.
ReaderStatus SetPassword(const char *call, uint8_t command, ReaderHandle handle, uint32_t access, uint32_t value) {
    // The access password goes first and the new value follows it at offset kPasswordBytes, so the
    // two fill the pair.
    uint8_t request[payload::kPasswordPairBytes];
    payload::PutU32(request, access);
    payload::PutU32(request + payload::kPasswordBytes, value);
    return rdr::ExchangeNoData(call, handle, command, request);
}

ReaderStatus GetPassword(const char *call, uint8_t command, ReaderHandle handle, uint32_t access, uint32_t *value) {
    // A null output is refused before anything is sent to the reader.
    if (!value) return rdr::Fail(READER_ERR_ARGUMENT, call, "null password pointer");
    uint8_t request[payload::kPasswordBytes];
    payload::PutU32(request, access);
    uint32_t got = 0;
    // The decoder runs while the handle is held, so the reply bytes are still valid; a reply of
    // the wrong size is logged under the caller's name.
    const ReaderStatus s = rdr::Exchange(handle, command, request, [&](std::span<const uint8_t> reply) {
        const ReaderStatus d = payload::DecodePassword(reply, &got);
        return rdr::Checked(d, call, "password reply of the wrong size");
    });
    // The caller's value is written only on READER_OK, so after any failure it keeps what it held
    // before.
    if (s == READER_OK) *value = got;
    return s;
}

}  // namespace

extern "C" {

READER_EXPORT ReaderStatus READER_API Gen2SetAccessPassword(ReaderHandle handle, uint32_t accessPassword,
                                                            uint32_t newAccessPassword, uint8_t, uint8_t,
                                                            uint8_t *) {
    return SetPassword("Gen2SetAccessPassword", proto::kCmdGen2SetAccessPassword, handle, accessPassword,
                       newAccessPassword);
}

READER_EXPORT ReaderStatus READER_API Gen2GetAccessPassword(ReaderHandle handle, uint32_t accessPassword,
                                                            uint32_t *value, uint8_t, uint8_t, uint8_t *) {
    return GetPassword("Gen2GetAccessPassword", proto::kCmdGen2GetAccessPassword, handle, accessPassword, value);
}

READER_EXPORT ReaderStatus READER_API Gen2SetKillPassword(ReaderHandle handle, uint32_t accessPassword,
                                                          uint32_t killPassword, uint8_t, uint8_t, uint8_t *) {
    return SetPassword("Gen2SetKillPassword", proto::kCmdGen2SetKillPassword, handle, accessPassword, killPassword);
}

READER_EXPORT ReaderStatus READER_API Gen2GetKillPassword(ReaderHandle handle, uint32_t accessPassword,
                                                          uint32_t *value, uint8_t, uint8_t, uint8_t *) {
    return GetPassword("Gen2GetKillPassword", proto::kCmdGen2GetKillPassword, handle, accessPassword, value);
}

READER_EXPORT ReaderStatus READER_API Gen2KillTag(ReaderHandle handle, uint32_t killPassword, uint8_t, uint8_t,
                                                  uint8_t *) {
    // The request is the kill password alone; no access password is sent.
    uint8_t request[payload::kPasswordBytes];
    payload::PutU32(request, killPassword);
    return rdr::ExchangeNoData("Gen2KillTag", handle, proto::kCmdGen2Kill, request);
}

READER_EXPORT ReaderStatus READER_API Gen2ChangeEAS(ReaderHandle handle, uint32_t accessPassword, uint8_t flag,
                                                    uint8_t, uint8_t, uint8_t *) {
    uint8_t request[payload::kEasRequestBytes];
    payload::PutU32(request, accessPassword);
    // The flag byte is passed as given, right after the password, with no range check here.
    request[payload::kPasswordBytes] = flag;
    return rdr::ExchangeNoData("Gen2ChangeEAS", handle, proto::kCmdGen2ChangeEas, request);
}

READER_EXPORT ReaderStatus READER_API Gen2LockTag(ReaderHandle handle, uint32_t accessPassword,
                                                  const LockPayload *lockPayload, uint8_t, uint8_t, uint8_t *) {
    // A null payload is refused before anything is sent.
    if (!lockPayload) return rdr::Fail(READER_ERR_ARGUMENT, "Gen2LockTag", "null lock payload");
    uint8_t request[payload::kLockRequestBytes];
    payload::PutU32(request, accessPassword);
    // LockPayload is copied byte for byte, so the wire carries its in-memory layout;
    // kLockRequestBytes must hold the password plus sizeof(LockPayload).
    std::memcpy(request + payload::kPasswordBytes, lockPayload, sizeof(LockPayload));
    return rdr::ExchangeNoData("Gen2LockTag", handle, proto::kCmdGen2Lock, request);
}

READER_EXPORT ReaderStatus READER_API Gen2EASAlarm(ReaderHandle handle) {
    // An empty request, and the reply must carry no data either.
    return rdr::ExchangeNoData("Gen2EASAlarm", handle, proto::kCmdGen2EasAlarm, {});
}

}  // extern "C"
