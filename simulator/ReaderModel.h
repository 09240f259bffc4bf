// The simulated reader's device model: what a reader holds and how it answers each command.
// Each area of the reader (link, tags in the field, parameter memory, ...) is a module that
// registers its own commands; the server only moves frames.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scenario.h"

namespace sim {

struct Options {
    std::string stateFile;     // --state: parameter memory and serial rate kept here across resets and restarts
    std::string scenarioFile;  // --scenario: tags in the field
    int tags = -1;             // --tags N: a large generated field of N Gen2 tags
    uint32_t seed = 1;         // --seed
};

struct Reply {
    uint8_t status = 0;         // device status (proto::DeviceStatus)
    std::vector<uint8_t> data;  // reply payload after the status byte
};

// A reply that is its device status alone.
inline Reply Status(uint8_t status) { return Reply{status, {}}; }

class ReaderModel;
using CommandHandler = std::function<Reply(std::span<const uint8_t> request)>;

// A part of the reader. Modules are created once per model and live as long as it does.
class Module {
public:
    virtual ~Module() = default;
    // Called at power-up and after every reset.
    virtual void Boot() {}
};

class ReaderModel {
public:
    // Reads the scenario file, if any, before any module is made; throws std::runtime_error for
    // one that cannot be used.
    explicit ReaderModel(const Options &options);
    ~ReaderModel();

    // Answers one request addressed to this reader.
    Reply Handle(uint8_t command, std::span<const uint8_t> request);

    // True when a frame for `station` is for this reader (its own number or 255).
    bool Addressed(uint8_t station) const;
    uint8_t ReaderNumber() const { return readerNumber_; }
    void SetReaderNumber(uint8_t n) { readerNumber_ = n; }

    // A reset asked by a command: the server drops the link, waits a moment, then calls Reboot.
    void RequestReset() { resetRequested_ = true; }
    bool TakeResetRequest() {
        const bool r = resetRequested_;
        resetRequested_ = false;
        return r;
    }
    void Reboot();

    // Serial rate codes: 0 9600, 1 19200, 2 38400, 3 57600, 4 115200 bps. A new code waits for the
    // next reset; Reboot makes the pending code the active one.
    static constexpr uint8_t kMaxBaudCode = 4;
    static uint32_t BaudRateOf(uint8_t code);  // bps, 0 for an unknown code
    uint8_t ActiveBaudCode() const { return activeBaud_; }
    uint8_t PendingBaudCode() const { return pendingBaud_; }
    void SetPendingBaudCode(uint8_t code) { pendingBaud_ = code; }

    void Register(uint8_t command, CommandHandler handler);
    const Options &options() const { return options_; }
    // What the scenario file holds, for the modules to start from; null without --scenario.
    const Scenario *scenario() const { return scenario_ ? &*scenario_ : nullptr; }

    template <class M> M &Get() const {
        for (auto &m : modules_)
            if (auto *p = dynamic_cast<M *>(m.get())) return *p;
        throw std::logic_error("module missing");
    }

private:
    Options options_;
    std::optional<Scenario> scenario_;
    uint8_t readerNumber_ = 1;
    bool resetRequested_ = false;
    uint8_t activeBaud_ = 0;
    uint8_t pendingBaud_ = 0;
    std::map<uint8_t, CommandHandler> handlers_;
    std::vector<std::unique_ptr<Module>> modules_;
};

}  // namespace sim
