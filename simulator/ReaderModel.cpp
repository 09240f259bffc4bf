/*
 * Builds the reader from its modules and routes each command byte to the handler a module
 * registered for it. The constructor reads the scenario first, makes the parameter module before
 * the others, then calls Reboot. Reboot makes the pending serial rate code active and boots each
 * module in the order it was made. Handle answers a command that no module registered with
 * kDevUnknownCommand.
 */
#include "ReaderModel.h"

#include "Modules.h"
#include "Protocol.h"

namespace sim {

ReaderModel::ReaderModel(const Options &options) : options_(options) {
    if (!options.scenarioFile.empty()) scenario_ = Scenario::FromFile(options.scenarioFile);
    // The parameter memory boots first: other modules read their settings from it.
    modules_.push_back(MakeParameterModule(*this));
    modules_.push_back(MakeLinkModule(*this));
    modules_.push_back(MakeTagFieldModule(*this));
    modules_.push_back(MakeSecurityModule(*this));
    modules_.push_back(MakeIsoMemoryModule(*this));
    modules_.push_back(MakeOffLineModule(*this));
    modules_.push_back(MakeIdMatchModule(*this));
    Reboot();
}

ReaderModel::~ReaderModel() = default;

void ReaderModel::Reboot() {
    activeBaud_ = pendingBaud_;
    for (auto &m : modules_) m->Boot();
}

// Codes index the table directly: code 2 gives 38400, and any code above kMaxBaudCode gives 0
// instead of reading past the table.
uint32_t ReaderModel::BaudRateOf(uint8_t code) {
    static constexpr uint32_t kRates[] = {9600, 19200, 38400, 57600, 115200};
    return code <= kMaxBaudCode ? kRates[code] : 0;
}

bool ReaderModel::Addressed(uint8_t station) const {
    return station == proto::kAnyStation || station == readerNumber_;
}

// A second registration for the same command replaces the first, so the module registered last
// wins.
void ReaderModel::Register(uint8_t command, CommandHandler handler) { handlers_[command] = std::move(handler); }

Reply ReaderModel::Handle(uint8_t command, std::span<const uint8_t> request) {
    auto it = handlers_.find(command);
    if (it == handlers_.end()) return Status(proto::kDevUnknownCommand);
    return it->second(request);
}

}  // namespace sim
