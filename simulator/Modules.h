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

// Gen2 security on the tags of the field: passwords, lock, kill, EAS.
std::unique_ptr<Module> MakeSecurityModule(ReaderModel &model);

// ISO 18000-6B byte memory of the tags of the field: read, write, byte lock.
std::unique_ptr<Module> MakeIsoMemoryModule(ReaderModel &model);

// Off-line records, the clock and the four relays.
std::unique_ptr<Module> MakeOffLineModule(ReaderModel &model);

// The ID-match list.
std::unique_ptr<Module> MakeIdMatchModule(ReaderModel &model);

}  // namespace sim
