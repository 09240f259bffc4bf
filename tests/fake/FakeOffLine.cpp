// The fake's off-line, clock and relay functions. Like the rest of the fake, they write the
// scripted bytes whatever the status, so that form tests see what a handler makes of them.
#include <cstring>

#include "FakeInternal.h"

using namespace fake::detail;

extern "C" {

ReaderStatus READER_API SetOLEnable(ReaderHandle h, uint8_t enable) { return Simple("SetOLEnable", {h, enable}); }

// Records the count passed in; writes the scripted records (at most 201) and count (-1: as many
// as the bytes hold).
ReaderStatus READER_API GetOLData(ReaderHandle h, uint8_t *more, int32_t *count, OffLineRecord *records) {
    Log("GetOLData", {h, count ? *count : -1, more != nullptr});
    const fake::Answer a = Next("GetOLData");
    CopyOut(a, records, sizeof(OffLineRecord) * READER_MAX_OFFLINE_RECORDS);
    if (count) *count = a.count >= 0 ? a.count : static_cast<int32_t>(a.out.size() / sizeof(OffLineRecord));
    return a.status;
}

ReaderStatus READER_API SetRelayState(ReaderHandle h, uint8_t mask, uint8_t state) {
    return Simple("SetRelayState", {h, mask, state});
}

ReaderStatus READER_API GetRelayState(ReaderHandle h, uint8_t *state) {
    Log("GetRelayState", {h});
    const fake::Answer a = Next("GetRelayState");
    CopyOut(a, state, 1);
    return a.status;
}

ReaderStatus READER_API SetReaderDateTime(ReaderHandle h, const ReaderDateTime *time) {
    fake::Call &call = Log("SetReaderDateTime", {h});
    if (time) {
        const auto *bytes = reinterpret_cast<const uint8_t *>(time);
        call.data.assign(bytes, bytes + sizeof(ReaderDateTime));
    }
    return Next("SetReaderDateTime").status;
}

ReaderStatus READER_API GetReaderDateTime(ReaderHandle h, ReaderDateTime *time) {
    Log("GetReaderDateTime", {h});
    const fake::Answer a = Next("GetReaderDateTime");
    CopyOut(a, time, sizeof(ReaderDateTime));
    return a.status;
}

}  // extern "C"
