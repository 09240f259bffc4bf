// Off-line records, the clock and the four relays.
#include "Modules.h"

namespace sim {

namespace {

class OffLineModule : public Module {
public:
    explicit OffLineModule(ReaderModel &) {}
};

}  // namespace

std::unique_ptr<Module> MakeOffLineModule(ReaderModel &model) { return std::make_unique<OffLineModule>(model); }

}  // namespace sim
