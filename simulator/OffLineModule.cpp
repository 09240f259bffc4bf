// Off-line records, the clock and the four relays.
#include "Modules.h"
#include "ParameterMemory.h"
#include "Protocol.h"

namespace sim {

namespace {

class OffLineModule : public Module {
public:
    explicit OffLineModule(ReaderModel &model) {
        // The mode lives in the parameter memory, so that a parameter read sees what was set.
        model.Register(proto::kCmdSetOffLineEnable, [&model](std::span<const uint8_t> request) {
            if (request.size() != 1 || request[0] > 1) return Reply{proto::kDevBadRequest, {}};
            if (!model.Get<ParameterModule>().Write(para::kOffLineEnable, request)) return Reply{proto::kDevBusy, {}};
            return Reply{};
        });
    }
};

}  // namespace

std::unique_ptr<Module> MakeOffLineModule(ReaderModel &model) { return std::make_unique<OffLineModule>(model); }

}  // namespace sim
