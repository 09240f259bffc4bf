// Gen2 security: passwords, lock, kill and EAS on the tag the reader singles out.
#include "Modules.h"

namespace sim {

namespace {

class SecurityModule : public Module {
public:
    explicit SecurityModule(ReaderModel &) {}
};

}  // namespace

std::unique_ptr<Module> MakeSecurityModule(ReaderModel &model) { return std::make_unique<SecurityModule>(model); }

}  // namespace sim
