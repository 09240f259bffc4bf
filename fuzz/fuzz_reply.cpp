// The library's side: whatever a reader sends, the reply scan stays inside the bytes it was given and
// what it reports is consistent. Input: the request's command, station and sequence number, four
// bytes of what it asked (see DecodePayload), then the bytes the reader sends, split the way reads
// might deliver them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Payloads.h"
#include "PayloadsIdMatch.h"
#include "PayloadsIso.h"
#include "PayloadsOffLine.h"
#include "PayloadsSecurity.h"
#include "Protocol.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The reply decoder of `command`, with buffers of exactly the capacity its callers give, on the heap
// so that AddressSanitizer sees a write past them. `asked` is what the request asked: the length of
// a parameter read, the word count of a Gen2 read, the head of a content list request, the length
// of an ISO read, the first index and most records of an upload page, the first serial and most
// records of an off-line read.
void DecodePayload(std::span<const uint8_t> reply, uint8_t command, const uint8_t *asked) {
    const uint8_t ask = asked[0];
    switch (command) {
    case proto::kCmdIdentifySingle:
    case proto::kCmdIdentifyMultiple:
    case proto::kCmdIdentifySingleVar:
    case proto::kCmdIdentifyMultipleVar: {
        auto records = std::make_unique<TagRecord[]>(READER_MAX_TAGS);
        uint8_t count = 0;
        if (payload::DecodeTagRecords(reply, &count, records.get()) == READER_OK) Check(count <= READER_MAX_TAGS);
        break;
    }
    case proto::kCmdGetParameter: {
        auto buffer = std::make_unique<uint8_t[]>(ask ? ask : 1);
        payload::DecodeParameter(reply, ask, buffer.get());
        break;
    }
    case proto::kCmdGen2Read: {
        const uint8_t words = ask % (payload::kMaxReadWords + 1);
        auto data = std::make_unique<uint8_t[]>(READER_GEN2_READ_BYTES);
        payload::DecodeGen2Read(reply, words, data.get());
        break;
    }
    case proto::kCmdGen2ContentList: {
        // Requests the library lets through: known areas, counts within their rooms.
        const uint8_t request[payload::kContentHead] = {uint8_t(asked[0] & payload::kAreaMask), uint8_t(asked[1] % 16),
                                                        uint8_t(asked[2] % 7), uint8_t(asked[3] % 33)};
        auto record = std::make_unique<ContentListRecord>();
        std::memset(record.get(), 0xEE, sizeof *record);
        if (payload::DecodeContentList(reply, request, record.get()) == READER_OK) {
            Check((record->flags & ~request[0]) == 0);
            Check(!(record->flags & payload::kAreaEpc) || record->epcWords <= request[1]);
            Check(!(record->flags & payload::kAreaTid) || record->tidWords <= request[2]);
            Check(!(record->flags & payload::kAreaUser) || record->userWords <= request[3]);
        } else {
            Check(record->flags == 0xEE && record->user[63] == 0xEE);
        }
        break;
    }
    case proto::kCmdReadOffLine: {
        // Any serial to read from; the low byte also gives the records wanted (100 for 0).
        const uint32_t from = (uint32_t(asked[1]) << 24) | (uint32_t(asked[2]) << 16) | (uint32_t(asked[3]) << 8) | ask;
        const size_t wanted = payload::kMaxOffLinePerReply - ask % (payload::kMaxOffLinePerReply + 1);
        auto records = std::make_unique<OffLineRecord[]>(wanted ? wanted : 1);
        payload::OffLineBatch batch;
        if (payload::DecodeOffLineRecords(reply, from, wanted, batch, records.get()) == READER_OK) {
            Check(batch.count <= wanted);
            Check(batch.first >= from);
        }
        break;
    }
    case proto::kCmdGen2GetAccessPassword:
    case proto::kCmdGen2GetKillPassword: {
        auto value = std::make_unique<uint32_t>(0xA5A5A5A5u);
        if (payload::DecodePassword(reply, value.get()) != READER_OK) Check(*value == 0xA5A5A5A5u);
        break;
    }
    case proto::kCmdIsoRead: {
        const uint32_t length = payload::GetU16(asked) % (payload::kIsoMaxRead + 1);
        auto uid = std::make_unique<uint8_t[]>(payload::kIsoUid);
        auto data = std::make_unique<uint8_t[]>(length ? length : 1);
        payload::DecodeIsoRead(reply, length, uid.get(), data.get());
        break;
    }
    case proto::kCmdIsoWrite:
    case proto::kCmdIsoLock: {
        auto uid = std::make_unique<uint8_t[]>(payload::kIsoUid);
        payload::DecodeIsoUid(reply, uid.get());
        break;
    }
    case proto::kCmdIdentifyOne: {
        auto id = std::make_unique<uint8_t[]>(READER_IDENTIFY_ONE_BYTES);
        payload::idm::DecodeIdentifyOne(reply, id.get());
        break;
    }
    case proto::kCmdIdmUploadPage: {
        namespace idm = payload::idm;
        const uint32_t first = payload::GetU16(asked) % (idm::kMaxRecords + 1);
        const uint32_t most = std::clamp<uint32_t>(payload::GetU16(asked + 2), 1, idm::kMaxRecords);
        std::vector<TagRecord> out;
        idm::Page page{};
        if (idm::DecodePage(reply, first, most, nullptr, page, out) != READER_OK) {
            Check(out.empty());
            break;
        }
        const size_t n = out.size();
        Check(n <= most && page.total <= idm::kMaxRecords && first + n <= page.total);
        // The same page as a later page of that list passes again; of another list or another
        // total it fails whole.
        idm::Page again{};
        Check(idm::DecodePage(reply, first, most, &page, again, out) == READER_OK && out.size() == 2 * n);
        const size_t had = out.size();
        const idm::Page otherList{uint16_t(page.generation + 1), page.total};
        const idm::Page otherTotal{page.generation, page.total + 1};
        Check(idm::DecodePage(reply, first, most, &otherList, again, out) != READER_OK);
        Check(idm::DecodePage(reply, first, most, &otherTotal, again, out) != READER_OK);
        Check(out.size() == had);
        break;
    }
    case proto::kCmdGetClock: {
        auto time = std::make_unique<ReaderDateTime>();
        payload::DecodeClock(reply, time.get());
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 7) return 0;
    const uint8_t command = data[0] & 0x7F;
    const uint8_t station = data[1];
    const uint8_t sequence = data[2];
    const uint8_t *asked = data + 3;
    data += 7;
    size -= 7;

    const auto d = proto::DecodeNext(std::span<const uint8_t>(data, size));
    Check(d.consumed <= size);
    if (d.status == proto::DecodeStatus::kOk) {
        Check(d.frame.payload.data() >= data && d.frame.payload.data() + d.frame.payload.size() <= data + size);
        Check(d.frame.payload.size() <= proto::kMaxPayload);
    }
    if (d.status != proto::DecodeStatus::kOk && d.status != proto::DecodeStatus::kNeedMore) Check(d.consumed > 0);
    // Giving up a frame still to come is only right when a whole one follows.
    if (d.status == proto::DecodeStatus::kCutShort)
        Check(proto::Decode(std::span<const uint8_t>(data + d.consumed, size - d.consumed)).status ==
              proto::DecodeStatus::kOk);

    // The receive loop of an exchange: a fixed buffer, filled piece by piece, scanned after each piece.
    // The library's receive buffer gets the same pieces and must give the same scans.
    static uint8_t rx[2 * proto::kMaxFrame];
    static auto receiver = std::make_unique<proto::Receiver>();
    receiver->Clear();
    size_t used = 0, at = 0;
    while (at < size) {
        const std::span<uint8_t> room = receiver->Room();
        const size_t piece = std::min<size_t>({size - at, sizeof rx - used, room.size(), size_t(1) + (data[at] % 97)});
        std::memcpy(rx + used, data + at, piece);
        std::memcpy(room.data(), data + at, piece);
        receiver->Added(piece);
        used += piece;
        at += piece;
        const auto scan = proto::FindReply(std::span<const uint8_t>(rx, used), command, station, sequence);
        const auto same = receiver->Scan(command, station, sequence);
        Check(same.status == scan.status && same.consumed == scan.consumed && same.dropped == scan.dropped &&
              same.otherReply == scan.otherReply && same.station == scan.station && same.device == scan.device &&
              same.payload.size() == scan.payload.size() &&
              std::equal(same.payload.begin(), same.payload.end(), scan.payload.begin()));
        Check(scan.consumed <= used);
        if (scan.status == proto::ReplyStatus::kFound) {
            Check(scan.payload.data() >= rx && scan.payload.data() + scan.payload.size() <= rx + used);
            DecodePayload(scan.payload, command, asked);
            break;
        }
        if (scan.status != proto::ReplyStatus::kNeedMore) break;
        std::memmove(rx, rx + scan.consumed, used - scan.consumed);
        used -= scan.consumed;
        Check(used < proto::kMaxFrame);  // a frame still to come is shorter than one frame
        Check(receiver->Size() == used);
    }

    DecodePayload(std::span<const uint8_t>(data, size), command, asked);

    // Whatever decodes encodes back to the same bytes.
    if (d.status == proto::DecodeStatus::kOk) {
        static uint8_t again[proto::kMaxFrame];
        const size_t n =
            proto::EncodeInto(d.frame.station, d.frame.sequence, d.frame.command, d.frame.payload, again);
        Check(n == d.consumed && std::memcmp(again, data, n) == 0);
    }
    return 0;
}
