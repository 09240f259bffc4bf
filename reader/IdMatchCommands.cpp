// The ID-match list: its paged download and upload, and the one-tag identification that feeds
// its collection.
#include <cstdint>
#include <cstring>
#include <vector>

#include "PayloadsIdMatch.h"
#include "Protocol.h"
#include "Session.h"

namespace idm = payload::idm;

namespace {

constexpr uint8_t kMoreFollow = 2;

using rdr::UploadCursor;

// The cursor lives with the handle and is only touched while the call holds it, so calls from two
// threads on one handle take turns with their pages and the cursor alike.
bool TakeCursor(rdr::Hold &hold, UploadCursor &cursor) {
    if (!hold || !hold.Upload().active) return false;
    cursor = hold.Upload();
    return true;
}

void KeepCursor(rdr::Hold &hold, const UploadCursor &cursor) {
    if (!hold) return;
    hold.Upload() = cursor;
    hold.Upload().active = true;
}

void DropCursor(rdr::Hold &hold) {
    if (hold) hold.Upload() = UploadCursor{};
}

// One upload page from `first`, at most `most` records, appended to `out`; with `known` set the
// page must continue that list.
ReaderStatus UploadPage(const char *call, ReaderHandle handle, uint32_t first, uint32_t most, const idm::Page *known,
                        idm::Page &page, std::vector<TagRecord> &out) {
    uint8_t request[idm::kPageRequest];
    payload::PutU16(request, first);
    payload::PutU16(request + 2, most);
    return rdr::Exchange(handle, proto::kCmdIdmUploadPage, request, [&](std::span<const uint8_t> reply) {
        const ReaderStatus s = idm::DecodePage(reply, first, most, known, page, out);
        return rdr::Checked(s, call, "malformed page, a page from elsewhere than asked, or of another list");
    });
}

// How often a download's end, and then the list's generation, are asked for after the end's
// reply was lost.
constexpr int kSettleTries = 3;

// The end of download `token` (of `count` records) went out and its reply was lost (`lost`): asks
// the end again, which the reader answers done for the download that replaced its list, then
// looks at the list's generation, which is the token of the download that gave the list. A TCP
// link that the reader dropped meanwhile is connected anew before each question. `lost` stays the
// answer only when the reader cannot be asked at all.
ReaderStatus SettleEnd(rdr::Hold &hold, ReaderHandle handle, std::span<const uint8_t> end, uint16_t token,
                       uint32_t count, ReaderStatus lost) {
    ReaderStatus s = lost;
    auto reachable = [&] { return s != READER_ERR_IO || hold.Reconnect("SetIdmData") == READER_OK; };
    if (!reachable()) return lost;
    s = rdr::ExchangeNoData("SetIdmData", handle, proto::kCmdIdmDownloadEnd, end);
    if (s == READER_OK) return READER_OK;
    for (int i = 0; i < kSettleTries && reachable(); ++i) {
        idm::Page page;
        std::vector<TagRecord> first;
        s = UploadPage("SetIdmData", handle, 0, 1, nullptr, page, first);
        if (s == READER_OK) {
            if (page.generation == token && page.total == count) return READER_OK;
            // Told as the refused end it amounts to: the reader holds its old list.
            return rdr::Fail(static_cast<ReaderStatus>(READER_ERR_DEVICE | unsigned(proto::kDevBadRequest)), "SetIdmData",
                             "the end's reply was lost and the reader kept its old list");
        }
        if (s & READER_ERR_DEVICE) break;
    }
    return rdr::Fail(lost, "SetIdmData", "the end's reply was lost and the reader's list could not be asked for");
}

}  // namespace

extern "C" {

READER_EXPORT ReaderStatus READER_API GetIdmData(ReaderHandle handle, uint8_t *more, uint32_t *count,
                                                 TagRecord *records) {
    // Held for every page of this call and its cursor.
    rdr::Hold hold(handle);
    if (!more || !count || !records) {
        if (count) *count = 0;
        if (more) *more = 0;
        DropCursor(hold);
        return rdr::Fail(READER_ERR_ARGUMENT, "GetIdmData", "null flag, count or records");
    }
    auto fail = [&](ReaderStatus s) {
        *count = 0;
        *more = 0;
        DropCursor(hold);
        return s;
    };
    if (*count == 0) return fail(rdr::Fail(READER_ERR_ARGUMENT, "GetIdmData", "asked for no record"));
    const uint32_t asked = std::min<uint32_t>(*count, idm::kMaxRecords);

    UploadCursor cursor;
    const bool resume = *more == kMoreFollow && TakeCursor(hold, cursor);
    if (!resume) cursor = UploadCursor{};
    bool known = resume;
    idm::Page page{cursor.generation, cursor.total};

    // Pages go into a buffer of our own: the caller's records are written only once every page
    // of this call has come.
    std::vector<TagRecord> got;
    got.reserve(asked);
    do {
        const uint32_t first = cursor.next + uint32_t(got.size());
        const idm::Page before = page;
        const uint32_t most = std::min<uint32_t>(asked - uint32_t(got.size()), idm::kLinePageRecords);
        if (const ReaderStatus s = UploadPage("GetIdmData", handle, first, most, known ? &before : nullptr, page, got))
            return fail(s);
        known = true;
    } while (got.size() < asked && cursor.next + got.size() < page.total);

    if (!got.empty()) std::memcpy(records, got.data(), got.size() * sizeof(TagRecord));
    *count = uint32_t(got.size());
    cursor.next += uint32_t(got.size());
    cursor.generation = page.generation;
    cursor.total = page.total;
    if (cursor.next < page.total) {
        *more = kMoreFollow;
        KeepCursor(hold, cursor);
    } else {
        *more = 0;
        DropCursor(hold);
    }
    return READER_OK;
}

READER_EXPORT ReaderStatus READER_API SetIdmData(ReaderHandle handle, uint8_t mode, uint8_t idLength,
                                                 uint32_t count, const TagRecord *records) {
    if (mode != idm::kReplaceList) return rdr::Fail(READER_ERR_ARGUMENT, "SetIdmData", "mode other than 1");
    if (!idm::ValidIdLength(idLength)) return rdr::Fail(READER_ERR_ARGUMENT, "SetIdmData", "ID length not 8 or 12");
    if (count > idm::kMaxRecords) return rdr::Fail(READER_ERR_ARGUMENT, "SetIdmData", "more than 2001 records");
    if (count && !records) return rdr::Fail(READER_ERR_ARGUMENT, "SetIdmData", "null records");
    // Begin, parts and end of one download, with no call of another thread on the handle between.
    rdr::Hold hold(handle);

    uint8_t begin[idm::kBeginRequest] = {idLength};
    payload::PutU16(begin + 1, count);
    uint16_t token = 0;
    if (const ReaderStatus s =
            rdr::Exchange(handle, proto::kCmdIdmDownloadBegin, begin, [&](std::span<const uint8_t> reply) -> ReaderStatus {
                if (reply.size() != 2) return rdr::Fail(READER_ERR_FRAME, "SetIdmData", "begin reply not a token");
                token = payload::GetU16(reply.data());
                return READER_OK;
            }))
        return s;

    std::vector<uint8_t> part(proto::kMaxPayload);
    size_t first = 0;
    while (first < count) {
        size_t bytes = 0;
        const size_t n = idm::FitRecords(first, count, count, idm::kLinePageBytes,
                                         [&](size_t i) { return records[i].type; }, bytes);
        payload::PutU16(part.data(), token);
        payload::PutU16(part.data() + 2, uint32_t(first));
        uint8_t *out = part.data() + idm::kPartHead;
        for (size_t i = first; i < first + n; ++i) out += idm::PutRecord(out, records[i].type, records[i].id);
        const std::span<const uint8_t> request(part.data(), idm::kPartHead + bytes);
        if (const ReaderStatus s = rdr::ExchangeNoData("SetIdmData", handle, proto::kCmdIdmDownloadPart, request))
            return s;
        first += n;
    }

    uint8_t end[idm::kEndRequest];
    payload::PutU16(end, token);
    payload::PutU16(end + 2, count);
    const ReaderStatus s = rdr::ExchangeNoData("SetIdmData", handle, proto::kCmdIdmDownloadEnd, end);
    // A refusal is the reader's answer; anything else leaves open whether it took the list.
    if (s == READER_OK || (s & READER_ERR_DEVICE)) return s;
    return SettleEnd(hold, handle, end, token, count, s);
}

READER_EXPORT ReaderStatus READER_API IdentifySingleTag(ReaderHandle handle, TagType type, uint8_t *id) {
    if (!id) return rdr::Fail(READER_ERR_ARGUMENT, "IdentifySingleTag", "null ID buffer");
    const uint8_t request[1] = {type};
    return rdr::Exchange(handle, proto::kCmdIdentifyOne, request, [&](std::span<const uint8_t> reply) {
        const ReaderStatus s = idm::DecodeIdentifyOne(reply, id);
        return rdr::Checked(s, "IdentifySingleTag", "malformed or oversized ID");
    });
}

}  // extern "C"
