// The reader's link commands: link test, firmware version, serial rate code and reset.
#include "Modules.h"
#include "ParameterMemory.h"
#include "Protocol.h"

namespace sim {

namespace {

// The firmware this simulated reader reports.
constexpr uint8_t kFirmware[4] = {2, 6, 0, 3};

class LinkModule : public Module {
public:
    explicit LinkModule(ReaderModel &model) {
        // The link test also stops any RF work; this reader does none between commands.
        model.Register(proto::kCmdLinkTest, [](std::span<const uint8_t> request) {
            return request.empty() ? Reply{} : Status(proto::kDevBadRequest);
        });
        model.Register(proto::kCmdFirmwareVersion, [](std::span<const uint8_t> request) {
            if (!request.empty()) return Status(proto::kDevBadRequest);
            return Reply{proto::kDevOk, std::vector<uint8_t>(std::begin(kFirmware), std::end(kFirmware))};
        });
        model.Register(proto::kCmdSetBaudRate, [&model](std::span<const uint8_t> request) {
            if (request.size() != 1 || request[0] > ReaderModel::kMaxBaudCode) return Status(proto::kDevBadRequest);
            // The code is the reader's own state, kept beside the parameter memory (whose bytes
            // belong to the operator's settings) and saved with it; it takes effect at the next reset.
            if (!model.Get<ParameterModule>().SetSerialRateCode(request[0])) return Status(proto::kDevBusy);
            return Reply{};
        });
        model.Register(proto::kCmdReset, [&model](std::span<const uint8_t> request) {
            if (!request.empty()) return Status(proto::kDevBadRequest);
            model.RequestReset();
            return Reply{};
        });
    }
};

}  // namespace

std::unique_ptr<Module> MakeLinkModule(ReaderModel &model) { return std::make_unique<LinkModule>(model); }

}  // namespace sim
