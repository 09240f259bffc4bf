// The simulated reader's side: any bytes on its link are either answered with a well-formed reply or
// ignored, and the model survives every request its modules get.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Protocol.h"
#include "ReaderModel.h"
#include "Server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static std::unique_ptr<sim::ReaderModel> model = std::make_unique<sim::ReaderModel>(sim::Options{});
    // An odd first byte reads the rest as requests (station, command, length, payload) and frames
    // them with good CRCs, so that the commands' own parsing gets the inputs; an even one sends the
    // bytes as they are.
    std::vector<uint8_t> framed;
    if (size > 0 && (data[0] & 1)) {
        uint8_t sequence = 0;
        for (size_t i = 1; i + 3 <= size;) {
            const uint8_t station = data[i] & 1 ? proto::kAnyStation : data[i] >> 1;
            const uint8_t command = data[i + 1];
            const size_t len = std::min<size_t>(data[i + 2], size - i - 3);
            if (!proto::Encode(station, ++sequence, command, std::span<const uint8_t>(data + i + 3, len), framed))
                std::abort();
            i += 3 + len;
        }
        data = framed.data();
        size = framed.size();
    }
    std::vector<uint8_t> out;
    size_t pos = 0;
    while (pos < size) {
        const size_t used = sim::ServeBytes(*model, std::span<const uint8_t>(data + pos, size - pos),
                                            [&](const proto::Frame &request, sim::Reply &reply) {
                                                out.clear();
                                                // A module never answers more than one frame holds.
                                                if (!sim::EncodeReply(model->ReaderNumber(), request.sequence,
                                                                      request.command, reply, out))
                                                    std::abort();
                                                const auto scan = proto::FindReply(out, request.command,
                                                                                   model->ReaderNumber(), request.sequence);
                                                if (scan.status != proto::ReplyStatus::kFound || scan.device != reply.status)
                                                    std::abort();
                                            });
        if (model->TakeResetRequest()) model->Reboot();
        if (used == 0) break;
        pos += used;
    }
    return 0;
}
