// The reader's 256-byte parameter memory: factory values, the optional state file, and the
// settings that the rest of the simulated reader takes from it at every boot.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "ReaderModel.h"

namespace sim {

namespace para {
// Addresses the simulated reader itself acts on.
constexpr uint32_t kTidLength = 66;     // Gen2 TID words reported by the fixed-length identification
constexpr uint32_t kOffLineInterval = 84; // off-line record interval in seconds, 2 bytes big-endian
constexpr uint32_t kOffLineEnable = 87; // off-line mode: 1 on, 0 off
constexpr uint32_t kReaderNumber = 100; // the station the reader answers to
constexpr uint32_t kSerialRate = 131;   // serial rate code, 0..4 = 9600..115200 bps
}  // namespace para

constexpr size_t kParameterBytes = 256;
using ParameterBytes = std::array<uint8_t, kParameterBytes>;

// What a reader holds when it leaves the factory (table in simulator/README.md).
const ParameterBytes &FactoryParameters();

class ParameterModule : public Module {
public:
    // Loads the state file when one is named and present; throws std::runtime_error when it
    // cannot be read or does not hold exactly 256 bytes.
    explicit ParameterModule(ReaderModel &model);

    // Applies the settings that take effect at a reset: the reader number. The serial rate code
    // is handed to the model as its pending code whenever it is written (and at power-up), and
    // the model makes it active at the reset.
    void Boot() override;

    const ParameterBytes &Bytes() const { return memory_; }
    uint8_t At(uint32_t address) const { return memory_[address]; }

    // True when [address, address + length) lies inside the memory and is not empty.
    static bool InRange(uint32_t address, size_t length);
    // Writes and, with a state file, saves before returning. False (memory unchanged) when the
    // range is outside the memory or the state file cannot be written.
    bool Write(uint32_t address, std::span<const uint8_t> bytes);

private:
    bool Save(const ParameterBytes &bytes) const;
    void StageSerialRate();

    ReaderModel &model_;
    std::string stateFile_;
    ParameterBytes memory_;
};

// Writes `bytes` to `path` so that a crash at any moment leaves either the old or the new
// content: a temporary file in the same folder, fsync, rename, fsync of the folder.
bool SaveFileAtomically(const std::string &path, std::span<const uint8_t> bytes);

}  // namespace sim
