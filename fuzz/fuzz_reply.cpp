// The library's side: whatever a reader sends, the reply scan stays inside the bytes it was given and
// what it reports is consistent. The input is split the way reads might deliver it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Protocol.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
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
            break;
        }
        if (scan.status != proto::ReplyStatus::kNeedMore) break;
        std::memmove(rx, rx + scan.consumed, used - scan.consumed);
        used -= scan.consumed;
        Check(used < proto::kMaxFrame);  // a frame still to come is shorter than one frame
    }

    // Whatever decodes encodes back to the same bytes.
    if (d.status == proto::DecodeStatus::kOk) {
        static uint8_t again[proto::kMaxFrame];
        const size_t n = proto::EncodeInto(d.frame.station, d.frame.command, d.frame.payload, again);
        Check(n == d.consumed && std::memcmp(again, data, n) == 0);
    }
    return 0;
}
