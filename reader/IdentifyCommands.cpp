// Tag identification: one request per call, records decoded straight into the caller's array.
#include <cstdint>

#include "Payloads.h"
#include "Protocol.h"
#include "Session.h"

namespace {

// All four identify calls share this path. DecodeTagRecords fills count and the caller's records
// straight from the reply, with no buffer in between.
ReaderStatus Identify(const char *call, ReaderHandle handle, uint8_t command, std::span<const uint8_t> request,
                      uint8_t *count, TagRecord *records) {
    if (!count || !records) return rdr::Fail(READER_ERR_ARGUMENT, call, "null count or records");
    return rdr::Exchange(handle, command, request, [&](std::span<const uint8_t> reply) {
        const ReaderStatus d = payload::DecodeTagRecords(reply, count, records);
        return rdr::Checked(d, call, "malformed or oversized tag list");
    });
}

// The request is the tag type followed by the ID length in words. For example, {TAG_GEN2_EPC, 6}
// asks for EPCs 6 words long.
ReaderStatus IdentifyVar(const char *call, ReaderHandle handle, uint8_t command, TagType type, uint8_t words,
                         uint8_t *count, TagRecord *records) {
    // An ID longer than a record holds could never be handed back.
    if (words == 0 || words > payload::kMaxVarWords)
        return rdr::Fail(READER_ERR_ARGUMENT, call, "ID length in words outside 1..15");
    const uint8_t request[2] = {type, words};
    return Identify(call, handle, command, request, count, records);
}

}  // namespace

extern "C" {

// The single and multiple forms differ only in the command byte; the request is the tag type
// alone.
READER_EXPORT ReaderStatus READER_API IdentifySingleTagEx(ReaderHandle handle, TagType type, uint8_t *count,
                                                          TagRecord *records) {
    const uint8_t request[1] = {type};
    return Identify("IdentifySingleTagEx", handle, proto::kCmdIdentifySingle, request, count, records);
}

READER_EXPORT ReaderStatus READER_API IdentifyMultipleTagEx(ReaderHandle handle, TagType type, uint8_t *count,
                                                            TagRecord *records) {
    const uint8_t request[1] = {type};
    return Identify("IdentifyMultipleTagEx", handle, proto::kCmdIdentifyMultiple, request, count, records);
}

// The Var forms add the word-count check and the second request byte on top of Identify.
READER_EXPORT ReaderStatus READER_API IdentifySingleTagVarEx(ReaderHandle handle, TagType type, uint8_t words,
                                                             uint8_t *count, TagRecord *records) {
    return IdentifyVar("IdentifySingleTagVarEx", handle, proto::kCmdIdentifySingleVar, type, words, count, records);
}

READER_EXPORT ReaderStatus READER_API IdentifyMultipleTagVarEx(ReaderHandle handle, TagType type, uint8_t words,
                                                               uint8_t *count, TagRecord *records) {
    return IdentifyVar("IdentifyMultipleTagVarEx", handle, proto::kCmdIdentifyMultipleVar, type, words, count,
                       records);
}

}  // extern "C"
