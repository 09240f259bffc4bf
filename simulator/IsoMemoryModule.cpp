// ISO 18000-6B byte memory: read, write and byte lock on the tag the reader singles out.
#include "Modules.h"

namespace sim {

namespace {

class IsoMemoryModule : public Module {
public:
    explicit IsoMemoryModule(ReaderModel &) {}
};

}  // namespace

std::unique_ptr<Module> MakeIsoMemoryModule(ReaderModel &model) { return std::make_unique<IsoMemoryModule>(model); }

}  // namespace sim
