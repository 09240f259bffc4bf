// The ID-match list.
#include "Modules.h"

namespace sim {

namespace {

class IdMatchModule : public Module {
public:
    explicit IdMatchModule(ReaderModel &) {}
};

}  // namespace

std::unique_ptr<Module> MakeIdMatchModule(ReaderModel &model) { return std::make_unique<IdMatchModule>(model); }

}  // namespace sim
