// Payloads of the identification, parameter and Gen2 memory commands, shared by the library and
// the simulated reader. Header-only so that the simulator, the tests and a fuzz target can call
// the decoders directly. Decoders take the reply bytes after the device status byte and never
// write to the caller's buffers unless the whole reply is valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "PayloadBytes.h"
#include "Reader.h"

namespace payload {

// ---- identification ------------------------------------------------------------------------
// Request: type (1 byte); the Var commands add the ID length in words (1 byte).
// Reply:   count (1 byte), then count records of: type, antenna, ID length, ID bytes.
constexpr size_t kRecordHead = 3;
constexpr size_t kMaxVarWords = READER_MAX_ID_BYTES / 2;

// Writes one record in wire form at `out`; returns the bytes written.
inline size_t PutRecord(uint8_t *out, uint8_t type, uint8_t antenna, const uint8_t *id, uint8_t idLength) {
    out[0] = type;
    out[1] = antenna;
    out[2] = idLength;
    if (idLength) std::memcpy(out + kRecordHead, id, idLength);
    return kRecordHead + idLength;
}

// Checks a whole identification reply, then writes the count and the records. `records` must
// have room for READER_MAX_TAGS entries. Bytes past each ID length are zeroed.
inline ReaderStatus DecodeTagRecords(std::span<const uint8_t> reply, uint8_t *count, TagRecord *records) {
    if (reply.empty()) return READER_ERR_FRAME;
    const size_t n = reply[0];
    if (n > READER_MAX_TAGS) return READER_ERR_TOO_LARGE;
    size_t at = 1;
    for (size_t i = 0; i < n; ++i) {
        if (reply.size() - at < kRecordHead) return READER_ERR_FRAME;
        const size_t len = reply[at + 2];
        if (len > READER_MAX_ID_BYTES) return READER_ERR_TOO_LARGE;
        if (reply.size() - at - kRecordHead < len) return READER_ERR_FRAME;
        at += kRecordHead + len;
    }
    if (at != reply.size()) return READER_ERR_FRAME;

    at = 1;
    for (size_t i = 0; i < n; ++i) {
        TagRecord &r = records[i];
        r.type = reply[at];
        r.antenna = reply[at + 1];
        r.idLength = reply[at + 2];
        std::memcpy(r.id, reply.data() + at + kRecordHead, r.idLength);
        std::memset(r.id + r.idLength, 0, READER_MAX_ID_BYTES - r.idLength);
        at += kRecordHead + r.idLength;
    }
    *count = static_cast<uint8_t>(n);
    return READER_OK;
}

// ---- parameter memory ----------------------------------------------------------------------
// Get request: address (4 bytes, big-endian), length (1 byte). Reply: the length bytes.
// Set request: address (4 bytes, big-endian), length (1 byte), the bytes. Reply: empty.
constexpr size_t kParamHead = 5;

// Checks a GetParameter reply against the length asked for, then copies it.
inline ReaderStatus DecodeParameter(std::span<const uint8_t> reply, uint8_t length, uint8_t *buffer) {
    if (reply.size() > length) return READER_ERR_TOO_LARGE;
    if (reply.size() < length) return READER_ERR_FRAME;
    if (length) std::memcpy(buffer, reply.data(), length);
    return READER_OK;
}

// ---- Gen2 memory ---------------------------------------------------------------------------
// Read request:  password (4 bytes, big-endian), bank, word address, word count. Reply: the words.
// Write request: password (4 bytes, big-endian), bank, word address, word count, the words.
// Reply: empty.
// Content list request: flags, EPC words, TID words, USER words. Reply: the four bytes as the
// reader served them (no area the request did not flag, no more words than it asked for), then
// the words of each flagged area in the order EPC, TID, USER.
// Init request: EPC length in words. Reply: empty.
constexpr size_t kGen2Head = 7;
constexpr size_t kMaxReadWords = READER_GEN2_READ_BYTES / 2;
constexpr uint8_t kAreaEpc = 0x01, kAreaTid = 0x02, kAreaUser = 0x04;
constexpr uint8_t kAreaMask = kAreaEpc | kAreaTid | kAreaUser;
constexpr size_t kContentHead = 4;
constexpr size_t kContentEpcWords = sizeof(ContentListRecord::epc) / 2;
constexpr size_t kContentTidWords = sizeof(ContentListRecord::tid) / 2;
constexpr size_t kContentUserWords = sizeof(ContentListRecord::user) / 2;

// Checks a Gen2 read reply against the word count asked for, then copies it.
inline ReaderStatus DecodeGen2Read(std::span<const uint8_t> reply, uint8_t wordCount, uint8_t *data) {
    const size_t want = size_t(wordCount) * 2;
    if (want > READER_GEN2_READ_BYTES || reply.size() > want) return READER_ERR_TOO_LARGE;
    if (reply.size() < want) return READER_ERR_FRAME;
    if (want) std::memcpy(data, reply.data(), want);
    return READER_OK;
}

// True when every flagged area of `head` (flags and three word counts) fits the record's areas.
inline bool ContentAreasFit(const uint8_t *head) {
    const uint8_t flags = head[0];
    return !((flags & kAreaEpc) && head[1] > kContentEpcWords) && !((flags & kAreaTid) && head[2] > kContentTidWords) &&
           !((flags & kAreaUser) && head[3] > kContentUserWords);
}

// Checks a content list reply against its request (flags and three word counts), then writes the
// flags and, for each area the reply flags, its count and words. The reply may flag only areas the
// request asked for, each with at most the words asked for (so within the record's room). The
// counts of areas it does not flag are left as the caller set them, whatever the reply says.
inline ReaderStatus DecodeContentList(std::span<const uint8_t> reply, const uint8_t *request,
                                      ContentListRecord *record) {
    if (reply.size() < kContentHead) return READER_ERR_FRAME;
    const uint8_t flags = reply[0];
    if (flags & ~(request[0] & kAreaMask)) return READER_ERR_FRAME;
    const size_t room[3] = {kContentEpcWords, kContentTidWords, kContentUserWords};
    size_t want = kContentHead;
    for (int area = 0; area < 3; ++area) {
        if (!(flags & (1u << area))) continue;
        const uint8_t words = reply[1 + area];
        if (words > room[area] || words > request[1 + area]) return READER_ERR_TOO_LARGE;
        want += size_t(words) * 2;
    }
    if (reply.size() != want) return READER_ERR_FRAME;

    record->flags = flags;
    size_t at = kContentHead;
    auto take = [&](uint8_t bit, uint8_t words, uint8_t &count, uint8_t *area) {
        if (!(flags & bit)) return;
        count = words;
        std::memcpy(area, reply.data() + at, size_t(words) * 2);
        at += size_t(words) * 2;
    };
    take(kAreaEpc, reply[1], record->epcWords, record->epc);
    take(kAreaTid, reply[2], record->tidWords, record->tid);
    take(kAreaUser, reply[3], record->userWords, record->user);
    return READER_OK;
}

}  // namespace payload
