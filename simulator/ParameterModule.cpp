#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Modules.h"
#include "ParameterMemory.h"
#include "Payloads.h"
#include "Protocol.h"

namespace sim {

namespace {

struct Setting {
    uint32_t address;
    std::vector<uint8_t> value;
};

ParameterBytes BuildFactory() {
    // The values the configurator's pages show before their first query.
    const Setting settings[] = {
        {3, {2}},                                // client mode off
        {4, {0}},                                // DHCP off
        {6, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, // MAC address
        {12, {192, 168, 1, 190}},                // IP address
        {16, {255, 255, 255, 0}},                // subnet mask
        {20, {192, 168, 1, 1}},                  // gateway
        {24, {0x0F, 0xA1}},                      // port 4001
        {26, {192, 168, 1, 100}},                // client mode server
        {30, {0x27, 0x10}},                      // client mode port 10000
        {64, {0}},                               // HEX output
        {65, {0x08}},                            // tag ID window: start 0, 8 bytes
        {66, {4}},                               // Gen2 TID length, words
        {68, {0}},                               // real-time output
        {69, {0x00, 20}},                        // output interval 20 s
        {71, {0x60}},                            // frame: reader number and tag ID
        {72, {0xFF, 0xFF, 0xFF, 0xFF}},          // no preamble code
        {76, {0xFF, 0xFF, 0xFF, 0xFF}},          // no end code
        {80, {0x17, 0x70}},                      // start frequency 920.00 MHz (92000 - 86000)
        {82, {20}},                              // channel spacing 200 kHz
        {83, {20}},                              // 20 channels
        {84, {0xFF, 0xFF}},                      // off-line record interval 65535 s
        {87, {0}},                               // off-line function off
        {98, {0}},                               // supported protocols
        {100, {1}},                              // reader number: station 1, one the programs can choose
        {101, {0}},                              // buzzer off
        {128, {1}},                              // master-slave mode
        {129, {10}},                             // timer interval 100 ms
        {130, {0}},                              // output ports
        {131, {0}},                              // 9600 bps
        {132, {1}},                              // Wiegand 26
        {133, {0}},                              // no ack transfer
        {134, {0}},                              // passive
        {135, {1}},                              // Wiegand 26
        {136, {8}},                              // pulse width 80 us
        {137, {12}},                             // pulse period 1.2 ms
        {139, {10}},                             // Wiegand interval 1000 ms
        {140, {1}},                              // ID buffered
        {141, {1}},                              // ID pre-compare on
        {142, {0}},                              // synchronised by the host
        {145, {0}},                              // triggers off
        {146, {10}},                             // trigger delay-off 10 s
        {147, {1}},                              // flush time on
        {148, {0x00, 8}},                        // flush time 8 s
        {150, {1}},                              // single tag
        {153, {0}},                              // work antennas
        {154, {0}},                              // antenna checks
        {155, {20}},                             // relay 1 delay
        {156, {20}},                             // relay 2 delay
        {160, {0}},                              // frequency hopping
        {161, {30}},                             // hop interval 300 ms
        {162, {0xFF, 0xFF, 0x0F, 0, 0, 0, 0}},   // hop over the 20 channels
        {178, {0}},                              // ID feature match off
        {179, {6}},                              // feature length
        {186, {10}},                             // ID match check interval
        {187, {0}},                              // ID match off
        {188, {0}},                              // relays auto on
        {189, {0}},                              // relays auto off
        {190, {20}},                             // relay 3 delay
        {191, {20}},                             // relay 4 delay
        {192, {15}},                             // channel 1 power 30 dBm
        {208, {15}},                             // channel 2 power
        {224, {15}},                             // channel 3 power
        {240, {15}},                             // channel 4 power
    };
    ParameterBytes b{};
    for (const auto &s : settings) std::copy(s.value.begin(), s.value.end(), b.begin() + s.address);
    return b;
}

bool WriteAll(int fd, const uint8_t *p, size_t n) {
    while (n) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

constexpr const char *kTempSuffix = ".tmp-";

std::string Folder(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A kill between mkstemp and rename leaves a temporary file behind; the next start sweeps it away.
void RemoveStaleTemporaries(const std::string &path) {
    const std::string folder = Folder(path);
    const std::string prefix = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1) + kTempSuffix;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent *e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(dir);
}

}  // namespace

const ParameterBytes &FactoryParameters() {
    static const ParameterBytes factory = BuildFactory();
    return factory;
}

bool SaveFileAtomically(const std::string &path, std::span<const uint8_t> bytes) {
    std::string tmp = path + kTempSuffix + "XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself must reach the disk, or a crash could bring back the old file name.
    const int dir = ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

ParameterModule::ParameterModule(ReaderModel &model)
    : model_(model), stateFile_(model.options().stateFile), memory_(FactoryParameters()) {
    if (!stateFile_.empty()) {
        RemoveStaleTemporaries(stateFile_);
        struct stat st {};
        const bool present = ::stat(stateFile_.c_str(), &st) == 0;
        if (!present && errno != ENOENT)
            throw std::runtime_error("state file " + stateFile_ + ": " + std::strerror(errno));
        if (present) {
            std::ifstream in(stateFile_, std::ios::binary);
            if (!in) throw std::runtime_error("state file " + stateFile_ + ": cannot be opened");
            std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (in.bad()) throw std::runtime_error("state file " + stateFile_ + ": cannot be read");
            if (data.size() != kParameterBytes)
                throw std::runtime_error("state file " + stateFile_ + ": holds " + std::to_string(data.size()) +
                                         " bytes, not 256");
            std::memcpy(memory_.data(), data.data(), kParameterBytes);
        }
    }

    StageSerialRate();

    model.Register(proto::kCmdGetParameter, [this](std::span<const uint8_t> req) -> Reply {
        if (req.size() != payload::kParamHead) return {proto::kDevBadRequest, {}};
        const uint32_t address = payload::GetU32(req.data());
        const uint8_t length = req[4];
        if (!InRange(address, length)) return {proto::kDevMemoryRange, {}};
        return {proto::kDevOk, std::vector<uint8_t>(memory_.begin() + address, memory_.begin() + address + length)};
    });
    model.Register(proto::kCmdSetParameter, [this](std::span<const uint8_t> req) -> Reply {
        if (req.size() < payload::kParamHead || req.size() != payload::kParamHead + req[4])
            return {proto::kDevBadRequest, {}};
        const uint32_t address = payload::GetU32(req.data());
        if (!InRange(address, req[4])) return {proto::kDevMemoryRange, {}};
        if (!Write(address, req.subspan(payload::kParamHead))) return {proto::kDevBusy, {}};
        return {proto::kDevOk, {}};
    });
}

void ParameterModule::Boot() { model_.SetReaderNumber(memory_[para::kReaderNumber]); }

bool ParameterModule::InRange(uint32_t address, size_t length) {
    return length > 0 && address < kParameterBytes && length <= kParameterBytes - address;
}

bool ParameterModule::Write(uint32_t address, std::span<const uint8_t> bytes) {
    if (!InRange(address, bytes.size())) return false;
    ParameterBytes next = memory_;
    std::copy(bytes.begin(), bytes.end(), next.begin() + address);
    if (!stateFile_.empty() && !Save(next)) {
        std::fprintf(stderr, "reader-sim: state file %s could not be written: %s\n", stateFile_.c_str(),
                     std::strerror(errno));
        return false;
    }
    memory_ = next;
    if (address <= para::kSerialRate && para::kSerialRate < address + bytes.size()) StageSerialRate();
    return true;
}

void ParameterModule::StageSerialRate() {
    // The rate changes at the next reset; a code the reader does not know keeps the one it has.
    const uint8_t code = memory_[para::kSerialRate];
    if (code <= ReaderModel::kMaxBaudCode) model_.SetPendingBaudCode(code);
}

bool ParameterModule::Save(const ParameterBytes &bytes) const { return SaveFileAtomically(stateFile_, bytes); }

std::unique_ptr<Module> MakeParameterModule(ReaderModel &model) { return std::make_unique<ParameterModule>(model); }

}  // namespace sim
