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
constexpr uint32_t kTcpPort = 24;       // the TCP port, big-endian (followed with --follow-port)
constexpr uint32_t kTidLength = 66;     // Gen2 TID words reported by the fixed-length identification
constexpr uint32_t kOffLineInterval = 84; // off-line record interval in seconds, 2 bytes big-endian
constexpr uint32_t kOffLineEnable = 87; // off-line mode: 1 on, 0 off
constexpr uint32_t kReaderNumber = 100; // the station the reader answers to
}  // namespace para

constexpr size_t kParameterBytes = 256;
using ParameterBytes = std::array<uint8_t, kParameterBytes>;

// The state file: the 256 bytes of the memory, then the serial rate code of SetBaudRate (0..4),
// which is the reader's own and no part of the memory. A file of 256 bytes (no rate code yet)
// is read with rate code 0.
constexpr size_t kStateBytes = kParameterBytes + 1;

// What a reader holds when it leaves the factory (table in simulator/README.md).
const ParameterBytes &FactoryParameters();

class ParameterModule : public Module {
public:
    // Loads the state file when one is named and present; throws std::runtime_error, with a
    // message that names the file, when it is not a regular file in the layout above.
    explicit ParameterModule(ReaderModel &model);

    // Applies the settings that take effect at a reset: the reader number. The serial rate code
    // is handed to the model as its pending code whenever it is set (and at power-up), and the
    // model makes it active at the reset.
    void Boot() override;

    // The serial rate code kept for the next reset (SetBaudRate); saved with the memory. False
    // (nothing changed) when the state file cannot be written.
    uint8_t SerialRateCode() const { return serialRate_; }
    bool SetSerialRateCode(uint8_t code);

    const ParameterBytes &Bytes() const { return memory_; }
    uint8_t At(uint32_t address) const { return memory_[address]; }

    // True when [address, address + length) lies inside the memory and is not empty.
    static bool InRange(uint32_t address, size_t length);
    // Writes and, with a state file, saves before returning. False (memory unchanged) when the
    // range is outside the memory or the state file cannot be written.
    bool Write(uint32_t address, std::span<const uint8_t> bytes);

private:
    void Load();
    bool Save(const ParameterBytes &bytes, uint8_t serialRate) const;

    ReaderModel &model_;
    std::string stateFile_;
    ParameterBytes memory_;
    uint8_t serialRate_ = 0;
};

// Writes `bytes` to `path` so that a crash at any moment leaves either the old or the new
// content: a temporary file in the target's folder, fsync, rename, fsync of the folder. A
// symlink at `path` is followed, so the file it points to gets the bytes and the link stays;
// the file keeps its mode (a new one gets 0666 less the umask).
bool SaveFileAtomically(const std::string &path, std::span<const uint8_t> bytes);

// The file a path names once symlinks are followed (the path itself when it is none, or when a
// link leads nowhere after 40 steps). A dangling link gives the path it points to.
std::string SymlinkTarget(const std::string &path);

}  // namespace sim
