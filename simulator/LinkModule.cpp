// Placeholder until this part of the reader lands.
#include "Modules.h"
namespace sim {
std::unique_ptr<Module> MakeLinkModule(ReaderModel &) { return std::make_unique<Module>(); }
}  // namespace sim
