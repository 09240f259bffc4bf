// Payloads of the ID-match list commands, shared by the library and the simulated reader.
//
// A list moves in pages, because a whole list (2001 records) is larger than one frame:
// - download: begin (ID length, total) -> a transfer token; parts (token, index of their first
//   record, records) in order; end (token, total). The reader keeps the parts aside and replaces
//   its list only at an end that closes a complete transfer, so a broken download leaves the old
//   list.
//   An end repeated for the download that replaced the list is answered done again, so a host
//   whose end reply was lost may ask again.
// - upload: page (first index, most records) -> list generation, total, first index, count,
//   records. The generation changes with every replaced list (a downloaded list takes its
//   download's token as its generation), so a caller sees when its pages come from two lists, and
//   whether its download took.
// Records are compact: the type byte, then the ID bytes the type uses (8 for ISO 18000-6B and Gen2
// TID, 12 for any other type). Numbers of two bytes are big-endian.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "PayloadBytes.h"
#include "Protocol.h"
#include "Reader.h"

namespace payload::idm {

constexpr size_t kMaxRecords = READER_MAX_IDM_RECORDS;
constexpr uint8_t kReplaceList = 1;   // SetIdmData's mode: the records replace the reader's list
constexpr size_t kMaxIdBytes = 12;    // the longest ID a list record holds

// ID bytes a list record carries on the wire and in the reader, by its type.
constexpr size_t IdBytes(uint8_t type) { return (type == TAG_ISO18000_6B || type == TAG_GEN2_TID) ? 8 : 12; }
constexpr size_t WireSize(uint8_t type) { return 1 + IdBytes(type); }
constexpr bool ValidIdLength(uint8_t length) { return length == 8 || length == 12; }

// Identify one: request type (1 byte). Reply: ID length n (1 to 30), then n ID bytes.
// Download begin: request ID length (1, 8 or 12), total (2). Reply: token (2).
// Download part: request token (2), index of the first record (2), records. Reply: empty.
// Download end: request token (2), total (2). Reply: empty.
// Upload page: request first index (2), most records (2, at least 1). Reply: generation (2),
// total (2), index of the page's first record (2), count (2), records.
constexpr size_t kBeginRequest = 3;
constexpr size_t kPartHead = 4;
constexpr size_t kEndRequest = 4;
constexpr size_t kPageRequest = 4;
constexpr size_t kPageHead = 8;
// Record bytes one part or one page may carry (a reply also holds its status byte).
constexpr size_t kMaxPartBytes = proto::kMaxPayload - kPartHead;
constexpr size_t kMaxPageBytes = proto::kMaxPayload - 1 - kPageHead;
// What the library puts in one part, and asks for in one page: about a second on a 9600 bps
// line, so that every page fits the exchange time-out on a slow serial link too.
constexpr size_t kLinePageBytes = 1024;
constexpr size_t kLinePageRecords = kLinePageBytes / WireSize(TAG_GEN2_EPC);

// Writes one record in wire form; `out` has room for WireSize(type) bytes.
inline size_t PutRecord(uint8_t *out, uint8_t type, const uint8_t *id) {
    out[0] = type;
    std::memcpy(out + 1, id, IdBytes(type));
    return WireSize(type);
}

// Walks the records of `bytes`: calls take(type, id) for each whole one and returns how many it
// found, or -1 when the bytes do not end at a record boundary or hold more than `most` records.
template <class Take>
long ForEachRecord(std::span<const uint8_t> bytes, size_t most, Take take) {
    size_t at = 0, n = 0;
    while (at < bytes.size()) {
        const uint8_t type = bytes[at];
        if (bytes.size() - at < WireSize(type) || n == most) return -1;
        take(type, bytes.data() + at + 1);
        at += WireSize(type);
        ++n;
    }
    return static_cast<long>(n);
}

// How many of `records` from `first` on fit `room` wire bytes, at most `most` of them; `bytes`
// gets their wire size.
template <class TypeOf>
size_t FitRecords(size_t first, size_t total, size_t most, size_t room, TypeOf typeOf, size_t &bytes) {
    size_t n = 0;
    bytes = 0;
    while (first + n < total && n < most) {
        const size_t size = WireSize(typeOf(first + n));
        if (bytes + size > room) break;
        bytes += size;
        ++n;
    }
    return n;
}

// The record a list entry becomes in the caller's array: antenna 0, zeros after the ID.
inline TagRecord ToTagRecord(uint8_t type, const uint8_t *id) {
    TagRecord r{};
    r.type = type;
    r.idLength = static_cast<uint8_t>(IdBytes(type));
    std::memcpy(r.id, id, r.idLength);
    return r;
}

// What one upload page told, once it checked out.
struct Page {
    uint16_t generation = 0;
    uint32_t total = 0;
};

// Checks a whole upload page asked from `first` for at most `most` records, then appends its
// records to `out`. With `known` (what the upload's earlier pages told) set, the page must come
// from that list and name the same total.
inline ReaderStatus DecodePage(std::span<const uint8_t> reply, uint32_t first, uint32_t most, const Page *known,
                               Page &page, std::vector<TagRecord> &out) {
    if (reply.size() < kPageHead) return READER_ERR_FRAME;
    const uint16_t gen = GetU16(reply.data());
    const uint32_t total = GetU16(reply.data() + 2);
    const uint32_t from = GetU16(reply.data() + 4);
    const uint32_t n = GetU16(reply.data() + 6);
    // Another list than the one the upload began with: its pages would mix two lists.
    if (known && gen != known->generation)
        return static_cast<ReaderStatus>(READER_ERR_DEVICE | unsigned(proto::kDevBusy));
    if (total > kMaxRecords || n > most) return READER_ERR_TOO_LARGE;
    // A page from elsewhere than asked would repeat or skip records; a list that grows or shrinks
    // under one generation is not one list.
    if (from != first || (known && total != known->total)) return READER_ERR_FRAME;
    if (first > total || n > total - first) return READER_ERR_FRAME;
    // A page that brings nothing while records remain would never end the upload.
    if (n == 0 && first < total) return READER_ERR_FRAME;
    const auto records = reply.subspan(kPageHead);
    if (ForEachRecord(records, n, [](uint8_t, const uint8_t *) {}) != long(n)) return READER_ERR_FRAME;
    ForEachRecord(records, n, [&](uint8_t type, const uint8_t *id) { out.push_back(ToTagRecord(type, id)); });
    page.generation = gen;
    page.total = total;
    return READER_OK;
}

// Checks a one-tag identification reply, then writes the ID and zeros to the end of the
// caller's READER_IDENTIFY_ONE_BYTES.
inline ReaderStatus DecodeIdentifyOne(std::span<const uint8_t> reply, uint8_t *id) {
    if (reply.empty()) return READER_ERR_FRAME;
    const size_t n = reply[0];
    if (n > READER_MAX_ID_BYTES) return READER_ERR_TOO_LARGE;
    if (n == 0 || reply.size() != 1 + n) return READER_ERR_FRAME;
    std::memcpy(id, reply.data() + 1, n);
    std::memset(id + n, 0, READER_IDENTIFY_ONE_BYTES - n);
    return READER_OK;
}

}  // namespace payload::idm
