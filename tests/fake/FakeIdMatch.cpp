// The fake's ID-match functions. A GetIdmData answer holds the more flag in its first out byte and
// the records after it (see IdmAnswer).
#include <algorithm>
#include <cstring>

#include "FakeIdMatch.h"
#include "FakeInternal.h"

using namespace fake::detail;

namespace fake {

// Builds out as the more byte followed by the raw records. A negative count stands for the number
// of records, so two records with count -1 report 2. A count of 5 is reported as given, even with
// only two records behind it.
Answer IdmAnswer(uint8_t more, const std::vector<TagRecord> &records, int count, ReaderStatus status) {
    Answer a;
    a.status = status;
    a.out.push_back(more);
    const auto bytes = Records(records);
    a.out.insert(a.out.end(), bytes.begin(), bytes.end());
    a.count = count >= 0 ? count : int(records.size());
    return a;
}

}  // namespace fake

extern "C" {

ReaderStatus READER_API GetIdmData(ReaderHandle h, uint8_t *more, uint32_t *count, TagRecord *records) {
    Log("GetIdmData", {h, more ? *more : -1, count ? int64_t(*count) : -1});
    const fake::Answer a = Next("GetIdmData");
    // A PushStatus answer also has empty out. It takes this path too, zeroing more and count while
    // still returning its scripted status.
    if (a.out.empty()) {
        // Unscripted: an empty list.
        if (more) *more = 0;
        if (count) *count = 0;
        return a.status;
    }
    if (more) *more = a.out[0];
    // Copies at most READER_MAX_IDM_RECORDS records, whatever count the caller passed in. The
    // count written below is the scripted one, not the number copied.
    if (records && a.out.size() > 1)
        std::memcpy(records, a.out.data() + 1,
                    std::min(a.out.size() - 1, sizeof(TagRecord) * READER_MAX_IDM_RECORDS));
    if (count) *count = uint32_t(a.count);
    return a.status;
}

ReaderStatus READER_API SetIdmData(ReaderHandle h, uint8_t mode, uint8_t idLength, uint32_t count,
                                   const TagRecord *records) {
    auto &c = Log("SetIdmData", {h, mode, idLength, count});
    if (records) {
        const auto *bytes = reinterpret_cast<const uint8_t *>(records);
        // Keeps at most READER_MAX_IDM_RECORDS records' bytes, while args holds the count
        // unclamped.
        c.data.assign(bytes, bytes + sizeof(TagRecord) * std::min<uint32_t>(count, READER_MAX_IDM_RECORDS));
    }
    return Next("SetIdmData").status;
}

ReaderStatus READER_API IdentifySingleTag(ReaderHandle h, TagType type, uint8_t *id) {
    Log("IdentifySingleTag", {h, type});
    const fake::Answer a = Next("IdentifySingleTag");
    // Writes at most READER_IDENTIFY_ONE_BYTES of the answer; a shorter answer leaves the rest of
    // id untouched.
    CopyOut(a, id, READER_IDENTIFY_ONE_BYTES);
    return a.status;
}

}  // extern "C"
