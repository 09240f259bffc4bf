// The simulated reader's side: any bytes on its link are either answered with a well-formed reply or
// ignored, and the model survives every request its modules get, a whole download included.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "PayloadBytes.h"
#include "Protocol.h"
#include "ReaderModel.h"
#include "Server.h"

namespace {

// Serves `bytes` as they would arrive on the link; `sink` sees each reply before it goes out.
void Serve(sim::ReaderModel &model, std::span<const uint8_t> bytes, const sim::ReplySink &sink) {
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t used = sim::ServeBytes(model, bytes.subspan(pos), sink);
        if (model.TakeResetRequest()) model.Reboot();
        if (used == 0) break;
        pos += used;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static std::unique_ptr<sim::ReaderModel> model = std::make_unique<sim::ReaderModel>(sim::Options{});
    // The token of the last download begun: the reader chooses it, and a host echoes it.
    static uint16_t token = 0;
    std::vector<uint8_t> out;
    const sim::ReplySink sink = [&](const proto::Frame &request, sim::Reply &reply) {
        out.clear();
        // A module never answers more than one frame holds.
        if (!sim::EncodeReply(model->ReaderNumber(), request.sequence, request.command, reply, out)) std::abort();
        const auto scan = proto::FindReply(out, request.command, model->ReaderNumber(), request.sequence);
        if (scan.status != proto::ReplyStatus::kFound || scan.device != reply.status) std::abort();
        if (request.command == proto::kCmdIdmDownloadBegin && reply.status == proto::kDevOk && reply.data.size() == 2)
            token = payload::GetU16(reply.data.data());
    };
    // An odd first byte reads the rest as requests (station, command, length, payload), frames them
    // with good CRCs and sends them one by one, so that the commands' own parsing gets the inputs; a
    // download part or end whose token is 0 (never a token) gets the token of the last begin, so
    // that a download can go through. An even first byte sends the bytes as they are.
    if (size > 0 && (data[0] & 1)) {
        uint8_t sequence = 0;
        std::vector<uint8_t> framed, request;
        for (size_t i = 1; i + 3 <= size;) {
            const uint8_t station = data[i] & 1 ? proto::kAnyStation : data[i] >> 1;
            const uint8_t command = data[i + 1];
            const size_t len = std::min<size_t>(data[i + 2], size - i - 3);
            request.assign(data + i + 3, data + i + 3 + len);
            if ((command == proto::kCmdIdmDownloadPart || command == proto::kCmdIdmDownloadEnd) && len >= 2 &&
                request[0] == 0 && request[1] == 0) {
                payload::PutU16(request.data(), token);
            }
            framed.clear();
            if (!proto::Encode(station, ++sequence, command, request, framed)) std::abort();
            Serve(*model, framed, sink);
            i += 3 + len;
        }
        return 0;
    }
    Serve(*model, std::span<const uint8_t>(data, size), sink);
    return 0;
}
