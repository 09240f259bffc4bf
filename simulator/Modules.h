// The modules that make up the simulated reader; each lives in its own source file.
#pragma once

#include <memory>

#include "ReaderModel.h"

namespace sim {

// Link test, firmware version, serial rate code, reset.
std::unique_ptr<Module> MakeLinkModule(ReaderModel &model);
// The 256-byte parameter memory, its factory values and its state file.
std::unique_ptr<Module> MakeParameterModule(ReaderModel &model);
// The tags in the field: identification and Gen2 memory.
std::unique_ptr<Module> MakeTagFieldModule(ReaderModel &model);

}  // namespace sim
