// The library's side: whatever a reader sends, the reply scan stays inside the bytes it was given and
// what it reports is consistent. The input is split the way reads might deliver it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Payloads.h"
#include "PayloadsOffLine.h"
#include "Protocol.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The commands' reply decoders, each with buffers of exactly the capacity its callers give, on the heap
// so that AddressSanitizer sees a write past them.
void DecodePayloads(std::span<const uint8_t> reply, uint8_t choice) {
    switch (choice % 6) {
    case 0: {
        auto records = std::make_unique<TagRecord[]>(READER_MAX_TAGS);
        uint8_t count = 0;
        if (payload::DecodeTagRecords(reply, &count, records.get()) == READER_OK) Check(count <= READER_MAX_TAGS);
        break;
    }
    case 1: {
        const uint8_t length = reply.empty() ? 0 : reply.back();
        auto buffer = std::make_unique<uint8_t[]>(length ? length : 1);
        payload::DecodeParameter(reply, length, buffer.get());
        break;
    }
    case 2: {
        const uint8_t words = reply.empty() ? 0 : reply[0] % (payload::kMaxReadWords + 1);
        auto data = std::make_unique<uint8_t[]>(READER_GEN2_READ_BYTES);
        payload::DecodeGen2Read(reply, words, data.get());
        break;
    }
    case 3: {
        auto record = std::make_unique<ContentListRecord>();
        payload::DecodeContentList(reply, record.get());
        break;
    }
    case 4: {
        const size_t asked = choice % (payload::kMaxOffLinePerReply + 1);
        auto records = std::make_unique<OffLineRecord[]>(asked ? asked : 1);
        payload::OffLineBatch batch;
        if (payload::DecodeOffLineRecords(reply, 0, asked, batch, records.get()) == READER_OK) Check(batch.count <= asked);
        break;
    }
    case 5: {
        auto time = std::make_unique<ReaderDateTime>();
        payload::DecodeClock(reply, time.get());
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const uint8_t command = data[0] & 0x7F;
    const uint8_t station = data[1];
    data += 2;
    size -= 2;

    const auto d = proto::Decode(std::span<const uint8_t>(data, size));
    Check(d.consumed <= size);
    if (d.status == proto::DecodeStatus::kOk) {
        Check(d.frame.payload.data() >= data && d.frame.payload.data() + d.frame.payload.size() <= data + size);
        Check(d.frame.payload.size() <= proto::kMaxPayload);
    }
    if (d.status != proto::DecodeStatus::kOk && d.status != proto::DecodeStatus::kNeedMore) Check(d.consumed > 0);

    // The receive loop of an exchange: a fixed buffer, filled piece by piece, scanned after each piece.
    static uint8_t rx[2 * proto::kMaxFrame];
    size_t used = 0, at = 0;
    while (at < size) {
        const size_t piece = std::min<size_t>({size - at, sizeof rx - used, size_t(1) + (data[at] % 97)});
        std::memcpy(rx + used, data + at, piece);
        used += piece;
        at += piece;
        const auto scan = proto::FindReply(std::span<const uint8_t>(rx, used), command, station);
        Check(scan.consumed <= used);
        if (scan.status == proto::ReplyStatus::kFound) {
            Check(scan.payload.data() >= rx && scan.payload.data() + scan.payload.size() <= rx + used);
            DecodePayloads(scan.payload, command);
            break;
        }
        if (scan.status != proto::ReplyStatus::kNeedMore) break;
        std::memmove(rx, rx + scan.consumed, used - scan.consumed);
        used -= scan.consumed;
        Check(used < proto::kMaxFrame);  // a frame still to come is shorter than one frame
    }

    DecodePayloads(std::span<const uint8_t>(data, size), station);

    // Whatever decodes encodes back to the same bytes.
    if (d.status == proto::DecodeStatus::kOk) {
        static uint8_t again[proto::kMaxFrame];
        const size_t n = proto::EncodeInto(d.frame.station, d.frame.command, d.frame.payload, again);
        Check(n == d.consumed && std::memcmp(again, data, n) == 0);
    }
    return 0;
}
